/*
 * Turns the body of a web-form message into a subscription, a removal, a change to a member or an
 * information reply, and sends the response that the message names. ProcessWebFormMessage selects
 * the schema in the shared TWebFormMapping, lets SubmissionReader fill a Submission line by line,
 * settles the address in TakeAddress, and gives the action found by DecideAction to CarryOut. The
 * address has to be settled first, because CarryOut builds its requests from it. The field numbers
 * tie the table in WebFormFields, the schema's labels and StoreField together. Standard exceptions
 * raised on the way are written to the history and give false.
 */
#include "requests/web_forms.h"

#include "database/change_reasons.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/mail_processing_options.h"
#include "foundation/member_address.h"
#include "foundation/person_names.h"
#include "foundation/settings/database_settings.h"
#include "foundation/smtp_address.h"
#include "foundation/text.h"
#include "foundation/web_form_mapping.h"
#include "members/address_changes.h"
#include "members/custom_fields.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/member_host.h"
#include "members/vacation.h"
#include "platform/program_state.h"
#include "requests/modify.h"
#include "requests/subscribe.h"
#include "requests/web_form_steps.h"

namespace {

constexpr char kLogTag[] = "ProcessWebFormMessage";
// May stand as the submitted address or as the schema's address label; TakeAddress then uses the
// sender of the message.
const QString kUseMessageSender = QStringLiteral("%Use_Message_Sender%");
constexpr QChar kNonBreakingSpace = QChar(0xA0);

// DecideAction picks one of these from the submitted word and CarryOut has a case for each, so a
// new action needs a change in both.
enum class WebFormAction {
    Subscribe,
    Unsubscribe,
    ChangeAddress,
    Vacation,
    VacationEnable,
    VacationDisable,
    UpdateDetails,
    UpdateDetailsAndGroups,
    UpdateGroups,
    RecordResponse,
    RecordRead,
    GroupInfo,
    SubscriptionInfo,
    None,
};

/// What a submission said.
struct Submission {
    QString Action;
    QString Email;
    QString Groups;
    QString FullName;
    QString RawFullName;  ///< As written: vacation actions read a number or a word here.
    QString NewAddress;
    QString Comment;
    QString Language;
    TQVNAddress Details;
    QStringList CustomFields;
    bool SendAcknowledgements = true;
    bool DoubleOptIn = true;
};

// Counts all control characters as edges, besides the blank and the no-break space that web pages
// often send. QString::trimmed would leave a control character such as code 1 in place.
bool IsValueEdge(QChar c)
{
    return c.unicode() <= 32 || c == kNonBreakingSpace;
}

QString TrimValue(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsValueEdge(text[start]))
        ++start;
    while (end > start && IsValueEdge(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// An empty match is refused, since every line starts with the empty string and the first label
// tried would then claim it.
bool StartsWithAZ(const QString& line, const QString& match)
{
    return !match.isEmpty() && UpperAZ(line).startsWith(UpperAZ(match));
}

// Callers have already found that the line starts with the match, so the position is normally 0.
// If the search compares letters differently and finds nothing, 0 is taken as well, and the length
// of the match is cut off either way. "City:  Rome " with "City:" gives "Rome".
QString ValueAfter(const QString& line, const QString& match)
{
    qsizetype at = line.indexOf(match, 0, Qt::CaseInsensitive);
    if (at < 0)
        at = 0;
    return TrimValue(line.mid(at + match.size()));
}

// The order of the tests decides. Parts of words are enough for removal and address changes, so
// "Please remove me" unsubscribes and "ModifyAddress" changes an address, while the vacation,
// update and response words must match as a whole. Anything not recognized subscribes, unless it
// contains "UPDATE".
WebFormAction DecideAction(const QString& text)
{
    const QString upper = text.toUpper();
    const auto is = [&](const char* name) { return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (text.isEmpty())
        return WebFormAction::Subscribe;
    if (upper.contains("REMO") || upper.contains("UNSUB"))
        return WebFormAction::Unsubscribe;
    if (is("UpdateEmail") || upper.contains("MODIFY"))
        return WebFormAction::ChangeAddress;
    if (is("Vacation"))
        return WebFormAction::Vacation;
    if (is("VacationEnable"))
        return WebFormAction::VacationEnable;
    if (is("VacationDisable"))
        return WebFormAction::VacationDisable;
    if (is("UpdateUserDetails"))
        return WebFormAction::UpdateDetails;
    if (is("UpdateUserDetailsAndGroups"))
        return WebFormAction::UpdateDetailsAndGroups;
    if (is("UpdateUserGroups"))
        return WebFormAction::UpdateGroups;
    if (is("ProcessResponse"))
        return WebFormAction::RecordResponse;
    if (is("ProcessRead"))
        return WebFormAction::RecordRead;
    // The semicolons around the word make it match a whole entry of the list: "INFO" alone is not
    // found, although it is part of "GROUPINFO".
    if (QStringLiteral(";GROUPINFO;GROUPINFORMATION;;").contains(';' + upper + ';'))
        return WebFormAction::GroupInfo;
    if (QStringLiteral(";SUBINFO;SUBSCRIBEINFO;SUBINFORMATION;SUBSCRIBEINFORMATION;SUBSCRIPTIONINFO;"
                       "SUBSCRIPTIONINFORMATION;")
            .contains(';' + upper + ';'))
        return WebFormAction::SubscriptionInfo;
    if (upper == "NONE" || text == "-")
        return WebFormAction::None;
    // A misspelt update is reported as an error, because the default below would turn it into a
    // subscription.
    if (upper.contains("UPDATE"))
        throw EError("Unrecognized Action: " + text);
    return WebFormAction::Subscribe;
}

// The numbers are positions in LabelsOf. ReadField does not pass empty values, so a blank line of
// the form cannot erase an earlier value. A repeated field replaces the one before it, except for
// groups, which add up.
void StoreField(Submission& form, int field, const QString& value)
{
    switch (field) {
    case 0: form.Action = value; break;
    case 1: form.Email = value; break;
    // Separate group lines are joined by commas: "News" and then "Sports" give "News,Sports".
    case 2: form.Groups += (form.Groups.isEmpty() ? QString() : QStringLiteral(",")) + value; break;
    case 3:
        form.RawFullName = value;
        form.FullName = NormalizeFullName(CleanDisplayName(value), true);
        // A full name containing an at sign also serves as the new address, but only while there
        // is none. A value under the new-address label replaces it whenever it comes.
        if (form.NewAddress.isEmpty() && value.contains(u'@'))
            form.NewAddress = value;
        break;
    case 4: form.Details.FirstName = value; break;
    case 5: form.Details.LastName = value; break;
    case 6: form.Details.Company = value; break;
    case 7: form.Details.Address = value; break;
    case 8: form.Details.City = value; break;
    case 9: form.Details.State = value; break;
    case 10: form.Details.ZIP = value; break;
    case 11: form.Details.Country = value; break;
    case 12: form.Details.Phone = value; break;
    case 13: form.Details.Fax = value; break;
    case 14: form.Details.Mobile = value; break;
    case 15: form.Details.Title = value; break;
    case 16: form.Details.SetBirthdayText(value); break;
    case 17: form.Details.SetSexText(value); break;
    case 18: form.Language = value; break;
    // The two labels that LabelsOf adds after the standard ones: the new address and the comment.
    case kWebFormFieldCount: form.NewAddress = value; break;
    case kWebFormFieldCount + 1: form.Comment = value; break;
    default: break;
    }
}

/// The labels tried on each line: the schema's standard fields by position, then the new address and the comment.
/// A schema with fewer labels leaves the missing positions empty, and labels past the standard ones are not read.
QStringList LabelsOf(const TWebFormMapping& schema)
{
    QStringList labels = schema.Fields.mid(0, kWebFormFieldCount);
    while (labels.size() < kWebFormFieldCount)
        labels << QString();
    // The new address has no label of its own in the schema: an address label "E-mail" makes it
    // "NewE-mail". The padding above guarantees that position 1 exists.
    labels << "New" + labels[1] << QStringLiteral("Comment");
    return labels;
}

// Reads one body into the Submission it was given. It holds references to the schema and the form,
// so both must outlive it; the delimiter and the labels are fixed when it is constructed. Each
// line goes to the standard fields, then to the custom fields if none matched, and in either case
// to the verbosity check.
class SubmissionReader {
public:
    SubmissionReader(const TWebFormMapping& schema, Submission& form)
        : m_schema(schema), m_form(form), m_delimiter(schema.GetFieldDelimiter()), m_labels(LabelsOf(schema))
    {
    }

    // The body is taken by value because splitting appends to it; the message of the caller keeps
    // its own lines.
    void Read(QStringList body)
    {
        // The count is read again for each line: a split line appends its second half to the body.
        for (qsizetype i = 0; i < body.size(); ++i) {
            // Leading tabs, blanks, stars and dashes are dropped so that bulleted lines still
            // start with their label. The end is kept, as it may belong to the value.
            QString line = TrimWebFormText(body[i], false);
            AddToDebugLog(kLogTag, "Process Line: %s", line);
            if (line.isEmpty())
                continue;
            if (m_schema.TreatMultipleSpacesAsDelimiters)
                line = SplitLine(line, body);
            if (!ReadField(line) && m_schema.FormsCustomFields)
                ReadCustomField(line);
            ReadVerbosity(line);
        }
    }

private:
    // Returns the part before the first run of three blanks and queues the remainder at the end of
    // the body. "City: Rome   State: RM" is read as "City: Rome" now and "State: RM" after the
    // lines already waiting. The remainder is split again when its turn comes, and since it is
    // always shorter than its line, the reading ends. Being read later, a queued value can replace
    // one from a line further down.
    QString SplitLine(const QString& line, QStringList& body) const
    {
        const QString text = TrimCharsRight(line, u" ");
        const qsizetype cut = text.indexOf(QStringLiteral("   "));
        if (cut < 0)
            return text;
        const QString rest = text.mid(cut + 3);
        if (!rest.trimmed().isEmpty()) {
            AddToDebugLog(kLogTag, "Adding Split Line: %s", rest);
            body << rest;
        }
        return TrimCharsRight(text.left(cut), u" ");
    }

    bool ReadField(const QString& line)
    {
        // The first label that matches takes the line, so where one label begins with another,
        // their order decides. A match with an empty value still returns true, which keeps the
        // line away from the custom fields.
        for (int field = 0; field < m_labels.size(); ++field) {
            // Only the address label may be met without its dashes, and only until an address has
            // been stored.
            const bool dashless = field == 1 && m_form.Email.isEmpty();
            const WebFormFieldMatch match = GetWebFormFieldValue(line, m_labels[field], m_delimiter, dashless);
            if (!match.Found)
                continue;
            AddToDebugLog(kLogTag, "\"%s\"=\"%s\"", m_labels[field], match.Value);
            if (!match.Value.isEmpty())
                StoreField(m_form, field, match.Value);
            return true;
        }
        return false;
    }

    void ReadCustomField(const QString& line)
    {
        // The names are loaded at the first line that needs them and then kept for the rest of the
        // body, so a form with standard fields alone does not load them.
        if (!m_customFieldsLoaded) {
            LoadCustomFieldNames();
            m_customFields = CustomFieldNameList();
            m_customFieldsLoaded = true;
        }
        for (const QString& name : m_customFields) {
            const WebFormFieldMatch match = GetWebFormFieldValue(line, name, m_delimiter, false);
            if (!match.Found)
                continue;
            AddToDebugLog(kLogTag, "Custom Field: \"%s\"=\"%s\"", name, match.Value);
            // Stored as name=value, with the name spelt as in the list rather than as in the line.
            // Unlike a standard field, a custom field is passed on even when its value is empty.
            m_form.CustomFields << name + '=' + match.Value;
            return;
        }
    }

    // The label is fixed and does not come from the schema. The line replaces both flags that the
    // message supplied: "Silent" turns both off, "NoAcks" only the acknowledgements, "NoOptIns"
    // only the double opt-in, and any other word turns both on.
    void ReadVerbosity(const QString& line)
    {
        const WebFormFieldMatch match = GetWebFormFieldValue(line, QStringLiteral("Verbosity"), m_delimiter, false);
        if (!match.Found)
            return;
        AddToDebugLog(kLogTag, "Verbosity Level: %s", match.Value);
        const auto is = [&](const char* word) {
            return match.Value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
        };
        m_form.SendAcknowledgements = !(is("Silent") || is("NoAcks"));
        m_form.DoubleOptIn = !(is("Silent") || is("NoOptIns"));
    }

    const TWebFormMapping& m_schema;
    Submission& m_form;
    const QString m_delimiter;
    const QStringList m_labels;
    bool m_customFieldsLoaded = false;
    QStringList m_customFields;
};

bool IsIgnoredSender(const QString& sender)
{
    return MemberLayerHost().IsIgnoredAddress(TextToSmtpAddress(sender));
}

void TakeAddress(const WebFormMessage& message, const TWebFormMapping& schema, Submission& form)
{
    // The sender steps in only if the message allows it, the sender is not blank and it is not on
    // the ignored list.
    if (form.Email.isEmpty() && message.UseSenderWhenNoAddress && !message.SenderAddress.trimmed().isEmpty() &&
        !IsIgnoredSender(message.SenderAddress)) {
        AddToDebugLog(kLogTag, "Using sender address for web form: %s", message.SenderAddress);
        form.Email = ExtractEmailAddress(message.SenderAddress);
    }
    const QString label = schema.Fields.value(1).trimmed();
    // The marker is a direct order, as a value or as the label: it replaces any address read so
    // far and does not depend on UseSenderWhenNoAddress.
    if (SameText(form.Email, kUseMessageSender) || SameText(label, kUseMessageSender)) {
        AddToDebugLog(kLogTag, "%Use_Message_Sender%: Using sender address for web form: %s", message.SenderAddress);
        form.Email = ExtractEmailAddress(message.SenderAddress);
    }
    // Without this setting an empty address is let through, and the action is still carried out
    // with it.
    if (form.Email.isEmpty() && Instance<TDatabaseSettings>().OnlyInsertEmailEntries)
        throw EError("No E-mail address was found");
}

// Builds the request for the chosen action and starts it. Nothing the request functions return is
// passed on, so the caller learns of a failure only through an exception.
void CarryOut(WebFormAction action, const WebFormMessage& message, const Submission& form)
{
    const TSmtpAddress address = MakeSmtpAddress(form.Email, form.FullName);
    // Vacation and response records get the address without the name, because the full-name field
    // may hold a number or a word for them.
    const TSmtpAddress bareAddress = MakeSmtpAddress(form.Email);
    const QString reason = EncodeChangeReason(ChangeReason::WebForm, address.GetAddress());
    const DateTime date = message.MessageDate;
    const bool acknowledge = form.SendAcknowledgements;
    const TMailingListCommandOptions& options = Instance<TMailingListCommandOptions>();
    switch (action) {
    case WebFormAction::Subscribe:
    case WebFormAction::Unsubscribe:
        ProcessSubscribeOrUnsubscribe(action == WebFormAction::Subscribe, {.Address = address,
                                                                           .Group = form.Groups,
                                                                           .Details = form.Details,
                                                                           .Language = form.Language,
                                                                           .CustomFields = form.CustomFields,
                                                                           .JoinReason = reason,
                                                                           .RequestDate = date,
                                                                           .SendAcknowledgements = acknowledge,
                                                                           .DoubleOptIn = form.DoubleOptIn,
                                                                           .HistoryMode = RequestHistory::Always,
                                                                           .MessageFile = message.SavedMessageFile});
        break;
    case WebFormAction::ChangeAddress:
        ChangeEmailAddressOrDomain(address, MakeSmtpAddress(form.NewAddress), {.Date = date});
        break;
    case WebFormAction::UpdateDetails:
    case WebFormAction::UpdateDetailsAndGroups:
    case WebFormAction::UpdateGroups:
        // The two flags separate the three update actions: UpdateDetails sets only the details,
        // UpdateGroups only the groups, and UpdateDetailsAndGroups both.
        ProcessModifyUserEntry({.UpdateGroups = action != WebFormAction::UpdateDetails,
                                .UpdateDetails = action != WebFormAction::UpdateGroups,
                                .Groups = form.Groups,
                                .Address = address,
                                .NewAddress = MakeSmtpAddress(form.NewAddress),
                                .Details = form.Details,
                                .JoinReason = reason,
                                .RequestDate = date,
                                .SendAcknowledgements = acknowledge,
                                .DoubleOptIn = form.DoubleOptIn,
                                .HistoryMode = RequestHistory::Always,
                                .MessageFile = message.SavedMessageFile,
                                .Language = form.Language,
                                .CustomFields = form.CustomFields,
                                .SubscribeIfNotFound = true,
                                .RaiseErrors = true});
        break;
    case WebFormAction::GroupInfo:
        // With the option off the request is dropped without an error, so the message still counts
        // as processed.
        if (options.AllowGroupInfo)
            SendWebFormGroupInformation(address, form.Groups);
        break;
    case WebFormAction::SubscriptionInfo:
        if (options.AllowSubInfo)
            SendWebFormSubscriptionInformation(address, form.Groups);
        break;
    case WebFormAction::Vacation: SetVacationStatusFromCommand(bareAddress, form.RawFullName, acknowledge, date); break;
    case WebFormAction::VacationEnable:
    case WebFormAction::VacationDisable:
        // toInt gives 0 when the field is empty or not a number, so a plain name here does not
        // raise an error.
        SetVacationStatus(bareAddress, action == WebFormAction::VacationEnable, form.RawFullName.trimmed().toInt(),
                          acknowledge, date, true);
        break;
    case WebFormAction::RecordResponse: RecordResponse(bareAddress, form.Comment, date); break;
    case WebFormAction::RecordRead: RecordReadReceipt(bareAddress, form.Comment, date); break;
    case WebFormAction::None: break;
    }
}

bool SendResponse(const WebFormMessage& message, const Submission& form)
{
    return SendWebFormResponse({.Message = message,
                                .Recipient = MakeSmtpAddress(form.Email, form.FullName),
                                .Groups = form.Groups,
                                .CustomFields = form.CustomFields,
                                .Language = form.Language,
                                .Details = form.Details});
}

}  // namespace

// The position of an entry is its field number, used by StoreField, by the schema's labels and by
// the example message. Moving or inserting an entry without changing StoreField would put values
// into the wrong places, and the compiler would not notice. The table is built on the first call
// and shared afterwards.
const std::array<TWebFormField, kWebFormFieldCount>& WebFormFields()
{
    static const std::array<TWebFormField, kWebFormFieldCount> fields{{
        {"Action", "Action, e.g. \"Subscribe\" (defaults to Subscribe if blank)", "Subscribe"},
        {"E-mail", "E-mail (REQUIRED FIELD)", "jane.doe@example.com"},
        {"Group", "Group (can be multiple groups separated by commas)", "Group_1,Group_2"},
        {"Full Name", "Full Name (can either use this field or the next two)", "Jane Doe"},
        {"First Name", "First Name", "Jane"},
        {"Last Name", "Last Name", "Doe"},
        {"Company", "Company", "SomeCompany"},
        {"Address", "Address", "1234 Some St."},
        {"City", "City", "San Diego"},
        {"State", "State/Province", "CA"},
        {"Zip", "Zip/Postcode", "12345"},
        {"Country", "Country", "USA"},
        {"Phone", "Phone", "555-0121"},
        {"Fax", "Fax", "555-0122"},
        {"Mobile", "Mobile", "0400-555-1423"},
        {"Title", "Title", "Mr."},
        {"Birthday", "Birthday", "10/8/1995"},
        {"Sex", "Sex", "Male"},
        {"Language:", "Language", "English"},
    }};
    return fields;
}

QString TrimWebFormText(const QString& text, bool trailingToo)
{
    return TrimChars(text, u"\t *-", true, trailingToo);
}

// Compares the start of the line with the label and delimiter in up to three forms. For "E-mail"
// and ":" these are "E-mail:", then "Email:" if allowDashless is set, then "E-mail :". Found with
// an empty value means that the label was there with nothing after it, which callers treat
// differently from no match.
WebFormFieldMatch GetWebFormFieldValue(const QString& line, const QString& label, const QString& delimiter,
                                       bool allowDashless)
{
    // A cleared label would match every line (with a blank delimiter) and hide the fields after it.
    if (TrimWebFormText(label, true).isEmpty())
        return {};
    const QString separator = delimiter.isEmpty() ? QStringLiteral(":") : delimiter;
    // Trimming also removes a blank delimiter, which leaves the label alone as the match: "City"
    // then accepts "City Rome" and gives "Rome".
    QString match = TrimWebFormText(label + separator, true);
    if (!StartsWithAZ(line, match) && allowDashless) {
        const QString dashless = QString(match).remove(u'-');
        if (StartsWithAZ(line, dashless))
            match = dashless;
    }
    if (!StartsWithAZ(line, match))
        match = TrimWebFormText(label + ' ' + separator, true);
    if (!StartsWithAZ(line, match))
        return {};
    return {.Found = true, .Value = ValueAfter(line, match)};
}

bool ProcessWebFormMessage(const WebFormMessage& message)
{
    AddToDebugLog(kLogTag, "Start, Process (%d): %s", message.Body.size(), message.Body.join("\r\n"));
    // The flags start from the message and a verbosity line may replace them. The form is declared
    // outside the try block so that the handler can still use an address that was read before the
    // failure.
    Submission form{.SendAcknowledgements = message.SendAcknowledgements, .DoubleOptIn = message.DoubleOptIn};
    bool result = false;
    try {
        TWebFormMapping& schema = Instance<TWebFormMapping>();
        // The mapping is shared, so the schema chosen here stays selected after the call.
        schema.SetSchemaName(message.SchemaName);
        if (message.Body.isEmpty() || (message.Body.size() == 1 && message.Body.first().isEmpty()))
            throw EError("Web Submission Message contains no body");
        AddToDebugLog(kLogTag, "Delimiter: %s (Custom Fields: %s)", schema.GetFieldDelimiter(),
                      schema.FormsCustomFields ? "-1" : "0");
        AddToDebugLog(kLogTag, "Iterating fields: %d", schema.Fields.size());
        for (int field = 0; field < schema.Fields.size(); ++field)
            AddToDebugLog(kLogTag, "Field %d: %s", field, schema.Fields[field]);

        SubmissionReader(schema, form).Read(message.Body);
        TakeAddress(message, schema, form);
        CarryOut(DecideAction(form.Action), message, form);
        // True means that an address was present, not that the action changed anything.
        result = !form.Email.isEmpty();
        // A response file makes the result that of the response, even where no address was found.
        // The action has been carried out by then, and a failure while sending does not undo it.
        if (!message.ResponseMessageFile.isEmpty())
            result = SendResponse(message, form);
    } catch (const std::exception& error) {
        // The address is whatever was known when the error came up, and is empty if the body had
        // not been read yet. It is cleared only after this entry, so the closing log line shows
        // none for a failed message.
        AddToHistory(MakeSmtpAddress(form.Email), HistoryCode::ErrorFormMessage, ErrorText(error), 0,
                     message.MessageDate);
        form.Email.clear();
        result = false;
    }
    AddToDebugLog(kLogTag, "End, Process Form Message from %s: result: %s", form.Email, result);
    return result;
}

// Entries beginning with "SENDER:" in any case are passed over: "Sender:shop" followed by "Web
// Form" gives "Web Form". The fixed text is used when the list is empty or has no other kind of
// entry.
QString GetWebFormSubject(const QStringList& subjects)
{
    for (const QString& subject : subjects)
        if (!subject.toUpper().startsWith("SENDER:"))
            return subject;
    return QStringLiteral("Submission from your web site");
}
