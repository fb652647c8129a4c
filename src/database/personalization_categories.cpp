#include "database/personalization_categories.h"

#include <span>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Upper case, as the token is compared.
constexpr std::string_view kAcknowledgementFields[] = {"RESULT", "RESULTINENGLISH", "SUCCESS"};
constexpr std::string_view kCommonFields[] = {"RESULT",   "RESULTINENGLISH", "EMAIL",         "FIRSTNAME", "LASTNAME",
                                              "FULLNAME", "COMPANY",         "POSTALADDRESS", "DATE",      "GROUP"};
constexpr std::string_view kAddressFields[] = {"ADDRESS", "CITY",   "STATE", "ZIP",          "COUNTRY",
                                               "PHONE",   "MOBILE", "FAX",   "POSTALADDRESS"};
constexpr std::string_view kSendingFields[] = {"BOUNCECOUNT",    "LASTBOUNCE",   "ADMINSENTDATE", "ADMINSENTMSGID",
                                               "ADMINSENTCOUNT", "USERSENTDATE", "VACATIONSINCE", "USERSENTCOUNT",
                                               "SENDRIGHTS",     "LASTREMINDER", "VACATION"};
constexpr std::string_view kCustomFields[] = {"CUSTOMFIELDS"};
constexpr std::string_view kOtherFields[] = {
    "BIRTHDAY",         "BIRTHMONTHDAY",   "SEX",           "LANGUAGE",    "INDEX",           "RECORDDATE",
    "HISTORY",          "DOMAIN",          "TLD",           "COMMENTS",    "GROUPMEMBERSHIP", "LASTGROUPJOINED",
    "READRECEIPTCOUNT", "LASTREADRECEIPT", "LASTREMINDER",  "NEWUSER",     "TAGGED",          "VALIDATED",
    "CLICKCOUNT",       "LASTCLICK",       "ACTIVITYCOUNT", "LASTACTIVITY"};
constexpr std::string_view kAdvancedFields[] = {
    "SENDEREMAIL",       "SENDERNAME", "SIGNATURE",  "READ_FROM_FILE:", "RANDOM:",    "EMAIL_USER_NAME",
    "EMAIL_DOMAIN_NAME", "DATECODE",   "CURRENTDAY", "CURRENTMONTH",    "CURRENTYEAR"};

struct FieldCategory {
    std::string_view Name;
    std::span<const std::string_view> Members;
};

// A field may stand in more than one category: LastReminder is a sending field and an other field.
constexpr FieldCategory kCategories[] = {
    {"Acknowledgement Fields"sv, kAcknowledgementFields},
    {"Common Fields"sv, kCommonFields},
    {"Address Fields"sv, kAddressFields},
    {"Sending Fields"sv, kSendingFields},
    {"Custom Fields"sv, kCustomFields},
    {"Other Fields"sv, kOtherFields},
    {"Advanced Fields"sv, kAdvancedFields},
};

}  // namespace

bool IsFieldInCategory(const QString& token, const QString& category, bool titleIsCommon)
{
    if (category == QLatin1String(kAllPersonalizationFields))
        return true;
    const QByteArray upper = token.toUpper().toUtf8();
    const std::string_view name(upper.constData(), upper.size());
    if (name == "TITLE")
        return category == QLatin1String(titleIsCommon ? "Common Fields" : "Other Fields");
    if (name == "GROUP")
        return category == QLatin1String("Common Fields");
    for (const FieldCategory& entry : kCategories) {
        if (category != QLatin1String(entry.Name.data(), qsizetype(entry.Name.size())))
            continue;
        for (const std::string_view member : entry.Members)
            if (member == name)
                return true;
        return false;
    }
    return false;
}
