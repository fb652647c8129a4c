#include "members/history_codes.h"

#include "foundation/format.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

struct HistoryCodeEntry {
    int Code;
    int ImageIndex;
    const char* Title;
};

// In ascending order of code. 10500 and 10501 come from older lists: they have no title and are never written, and
// read as 10006 and 10007.
constexpr HistoryCodeEntry kHistoryCodes[] = {
    {-117, 100, "Error processing Remote Admin Command"},
    {-116, 100, "Error removing orphaned member"},
    {-115, 100, "Error forwarding message"},
    {-114, 100, "Send failed due to missing file"},
    {-113, 100, "Error processing Unsubscribe"},
    {-112, 100, "Error processing Subscribe"},
    {-111, 100, "Error sending Double Opt-In/Out"},
    {-110, 100, "Error removing member"},
    {-109, 100, "Error removing Sending Task"},
    {-108, 100, "Error processing Response or Read Receipt"},
    {-107, 100, "Error processing delayed message"},
    {-106, 100, "Error updating email address"},
    {-105, 100, "Error processing form message"},
    {-104, 100, "Error setting Vacation mode"},
    {-103, 100, "Error removing undeliverable member"},
    {-102, 100, "Error forwarding via POP"},
    {-101, 100, "Error increasing Undeliverable Message Count"},
    {-100, 100, "Error creating Sending Task"},
    {1000, 95, "Admin changed membership"},
    {1001, 20, "Admin deleted member"},
    {1002, 30, "Admin updated address"},
    {1003, 24, "Admin updated email address"},
    {1004, 116, "History for group"},
    {1005, 96, "Admin moved members to group"},
    {1006, 145, "Successfully processed Remote Admin Command"},
    {1007, 98, "Admin deleted group"},
    {1008, 96, "Admin created group"},
    {1009, 30, "Other history"},
    {1010, 30, "Admin merged members"},
    {1999, 92, "Message returned due to permanent delivery failure"},
    {2000, 92, "Message returned due to transient delivery failure"},
    {2001, 148, "Email for Undeliverable message not found"},
    {2002, 92, "Undeliverable Message within ignore period"},
    {2003, 89, "Member removed from list after too many delivery failures"},
    {2004, 89, "Member removed from group after too many delivery failures"},
    {2005, 158, "Member was successfully validated"},
    {2006, 148, "Member failed validation"},
    {2007, 92, "Admin marked address as temporarily undeliverable"},
    {2008, 92, "Admin marked address as permanently undeliverable"},
    {2009, 89, "Admin removed address that is permanently undeliverable"},
    {3000, 33, "Sent Group Info message"},
    {3001, 33, "Sent Subscription Info message"},
    {3002, 33, "Sent Mailing List"},
    {3003, 33, "Sent Welcome message"},
    {3004, 33, "Sent Subscribe acknowledgement"},
    {3005, 33, "Sent Address Update acknowledgement"},
    {3006, 33, "Sent Vacation Enabled message"},
    {3007, 33, "Sent Vacation Disabled message"},
    {3008, 33, "Sent Birthday greeting"},
    {3009, 33, "Sent Auto Responder message"},
    {3010, 52, "Sent Scheduled message"},
    {3011, 33, "Sent Reminder message"},
    {4000, 32, "Created database"},
    {4001, 220, "Imported legacy database"},
    {4002, 89, "Removed orphaned member"},
    {5000, 146, "Member sending failed due to invalid group"},
    {5001, 218, "Moderator blocked member's message"},
    {5002, 146, "Member sending failed as group does not allow sending"},
    {5003, 146, "Member sending failed as there we no recipients"},
    {5004, 22, "Member's message was successfully forwarded"},
    {5005, 146, "Member sending failed because member does not have sending rights"},
    {5006, 22, "Member sent a message to mailing list"},
    {5007, 22, "Another member sent a message to member"},
    {5008, 22, "Member's message was successfully forwarded"},
    {5009, 146, "Member sending failed as destination group was not specified"},
    {6000, 115, "Admin sent a message to mailing list"},
    {6001, 218, "Sending of automated message failed"},
    {6002, 145, "Sending of automated message completed"},
    {6003, 52, "Scheduling of delayed message completed"},
    {6004, 218, "Sending failed due to invalid address"},
    {6005, 115, "Admin sent a message to member"},
    {6006, 218, "Sending of message by Admin failed"},
    {6007, 115, "Sending of message by Admin partially succeeded"},
    {6008, 115, "Sending of message by Admin succeeded"},
    {6009, 146, "Automated message was cancelled as member no longer exists in group"},
    {6010, 146, "Automated message was cancelled as member no longer exists in mailing list"},
    {6011, 146, "Automated message was cancelled as member joined a terminate group"},
    {6012, 146, "Automated message was cancelled as member met a terminate rule"},
    {6013, 173, "Admin sent a SMS to mailing list"},
    {6014, 173, "Admin sent a SMS text to member"},
    {6015, 218, "Sending of message by Admin failed because no recipients were found"},
    {6016, 171, "Admin printed letters for mailing list"},
    {6017, 171, "Admin printed letter for member"},
    {6018, 171, "Admin printed labels for mailing list"},
    {6019, 171, "Admin printed label for member"},
    {6020, 115, "Admin sent a message to group"},
    {6021, 173, "Admin sent a SMS to group"},
    {6022, 171, "Admin printed letters for group"},
    {6023, 171, "Admin printed labels for group"},
    {6024, 146, "Automated message was cancelled because member activity was detected"},
    {7000, 148, "Subscription Confirmation was sent"},
    {7001, 148, "Remove Confirmation was sent"},
    {8000, 25, "Member read a message"},
    {8001, 148, "Read Receipt processing failed as email was not found"},
    {8002, 25, "Read Receipt was not processed as within Ignore period"},
    {8003, 241, "Response received from member to our message"},
    {8004, 241, "Member joined group in response to our message"},
    {8005, 241, "Member joined group in response to our message"},
    {9000, 24, "Misspelt email address was automatically corrected"},
    {9001, 90, "Member subscribed to mailing list"},
    {9002, 91, "Subscription was blocked as country is listed in exclusions"},
    {9003, 91, "Subscription was blocked as domain exists in blocking list"},
    {9004, 91, "Subscription was blocked as email exists in blocking list"},
    {9005, 91, "Subscription was blocked as email address contains exception text"},
    {9006, 91, "Member attempted to resubscribe"},
    {9007, 91, "Subscription failed as email already exists in group"},
    {9008, 91, "Subscription failed as email address was invalid"},
    {9009, 91, "Subscription failed as group was invalid"},
    {9010, 91, "Subscription failed as the group is locked"},
    {9011, 91, "Subscription was blocked by the Admin"},
    {9012, 91, "Subscription was blocked as email exists in Unsubscribed list"},
    {9013, 90, "Member was successfully added to the mailing list"},
    {9014, 91, "Subscription was blocked as email exists in Undeliverable list"},
    {9015, 91, "Subscription failed as TLD was invalid"},
    {9016, 91, "Subscription failed as group was not found"},
    {9017, 91, "Subscription failed as email already exists in mailing list"},
    {10000, 148, "Update failed as address was not found"},
    {10001, 24, "Member domain was successfully updated"},
    {10002, 24, "Member updated their email address"},
    {10003, 91, "Update failed as new address was invalid"},
    {10004, 24, "Member email address was successfully updated"},
    {10005, 24, "Update failed as domain was not found"},
    {10006, 30, "Member updated their details"},
    {10007, 95, "Member updated their group membership"},
    {10500, 30, ""},
    {10501, 95, ""},
    {11001, 89, "Member with no group membership was removed from mailing list"},
    {11002, 89, "Member unsubscribed from mailing list"},
    {11003, 148, "Unsubscribe failed as member not found in group"},
    {11004, 148, "Unsubscribe failed due to unknown email"},
    {11005, 89, "All members of domain were successfully unsubscribed"},
    {11006, 148, "Unsubscribe failed due to unknown domain"},
    {11007, 148, "Unsubscribe failed due to invalid group"},
    {11008, 89, "Member was successfully unsubscribed"},
    {11009, 148, "Unsubscribe failed as no group specified"},
    {12000, 143, "Disabled Vacation Mode"},
    {12001, 143, "Enabled Vacation Mode"},
    {12002, 148, "Vacation failed due to invalid email address"},
    {12003, 143, "Automatically disabled Vacation Mode"},
    {13000, 158, "Synchronization completed successfully"},
    {13001, 158, "Synchronization completed without action"},
    {13002, 100, "Synchronization failed"},
    {13003, 118, "Member added successfully during synchronization"},
    {13004, 154, "Member updated successfully during synchronization"},
    {13005, 224, "Member deleted successfully during synchronization"},
    {13006, 153, "Outlook Contact added successfully during synchronization"},
    {13007, 155, "Outlook Contact updated successfully during synchronization"},
    {13008, 224, "Outlook Contact deleted successfully during synchronization"},
    {13009, 120, "Addition of Member prevented by blocking rule"},
    {13010, 100, "Error while adding Member during synchronization"},
    {13011, 100, "Error while updating Member during synchronization"},
    {13012, 100, "Error while deleting Member during synchronization"},
    {13013, 100, "Error while adding Outlook Contact during synchronization"},
    {13014, 100, "Error while updating Outlook Contact during synchronization"},
    {13015, 100, "Error while deleting Outlook Contact during synchronization"},
    {14000, 7, "Customer Contact via Telephone: Success"},
    {14001, 7, "Customer Contact via Telephone: Unreachable"},
    {14002, 7, "Customer Contact via Telephone: Failure"},
    {14003, 109, "Customer Contact via Email"},
    {14004, 8, "Customer Contact via Fax"},
    {14005, 171, "Customer Contact via Post"},
    {14006, 7, "Customer Response via Telephone"},
    {14007, 109, "Customer Response via Email"},
    {14008, 8, "Customer Response via Fax"},
    {14009, 171, "Customer Response via Post"},
    {14010, 51, "Customer Ordered"},
    {14011, 14, "Customer Cancelled"},
    {14012, 30, "Other Customer History"},
};

constexpr std::array<HistoryCategory, 14> kCategories = {{
    {"Administrator History", 1000, 1010},
    {"Subscribe History", 9000, 9017},
    {"Update History", 10000, 10007},
    {"Unsubscribe History", 11001, 11009},
    {"Double Opt-In/Out History", 7000, 7001},
    {"Message Sending History", 6000, 6024},
    {"Member Sending History", 5000, 5009},
    {"Undeliverable Message History", 1999, 2009},
    {"Customer Relationship Management", 14000, 14012},
    {"Outlook Contacts Synchronization", 13000, 13015},
    {"Vacation History", 12000, 12003},
    {"Tracking History", 8000, 8005},
    {"Automated Message History", 3000, 3011},
    {"Serious Error History", -117, -100},
}};

constexpr int kUnlistedCodes[] = {2004, 3002, 6002, 6003, 9013, 10004, 11008};

const HistoryCodeEntry* FindCode(int code)
{
    const auto* end = std::end(kHistoryCodes);
    const auto* found = std::lower_bound(std::begin(kHistoryCodes), end, code,
                                         [](const HistoryCodeEntry& entry, int wanted) { return entry.Code < wanted; });
    return found != end && found->Code == code ? found : nullptr;
}

}  // namespace

QString GetHistoryTitle(int code)
{
    const HistoryCodeEntry* entry = FindCode(code);
    return entry ? QString::fromUtf8(entry->Title) : QString();
}

int GetHistoryImageIndex(int code)
{
    const HistoryCodeEntry* entry = FindCode(code);
    return entry ? entry->ImageIndex : -1;
}

bool IsUnlistedHistoryCode(int code)
{
    return std::ranges::find(kUnlistedCodes, code) != std::end(kUnlistedCodes);
}

QList<HistoryCategory> HistoryCategories()
{
    return QList<HistoryCategory>(kCategories.begin(), kCategories.end());
}

void AddHistoryCategory(QStringList& list, const HistoryCategory& category, const QString& fieldName)
{
    if (list.size() > 1)
        list << QString();
    list << Format("-1~%s~(%s>=%d) and (%s<=%d)", category.Name, fieldName, category.First, fieldName, category.Last);
    for (int code = category.First; code <= category.Last; ++code) {
        if (IsUnlistedHistoryCode(code))
            continue;
        list << Format("%d~%s~%s=%d", GetHistoryImageIndex(code), GetHistoryTitle(code), fieldName, code);
    }
}

void FillHistoryCategories(QStringList& list, const QString& fieldName)
{
    list.clear();
    for (const HistoryCategory& category : kCategories)
        AddHistoryCategory(list, category, fieldName);
}

QStringList HistoryCategoryList(const QString& fieldName)
{
    QStringList list;
    FillHistoryCategories(list, fieldName);
    return list;
}

int GetHistorySentMessageID(int code, int detailId)
{
    switch (code) {
    case 5006:
    case 5007:
    case 6000:
    case 6005: return detailId;
    default: return code >= 6013 && code <= 6017 ? detailId : -1;
    }
}

int GetGroupHistorySentMessageID(int code, const QString& detail)
{
    if (code < 6020 || code > 6023)
        return -1;
    bool ok = false;
    const int id = detail.trimmed().toInt(&ok);
    return ok ? id : -1;
}

int GetHistorySubscribeGroupID(int code, int detailId)
{
    return code == HistoryCode::MemberSubscribed ? detailId : -1;
}
