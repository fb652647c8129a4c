#pragma once

#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// Submissions of the web forms on the list owner's site: a form-mail script mails the form's fields as lines of a
// name, a delimiter and a value. A schema (TWebFormMapping) names the fields; the action field decides what is
// asked for, and the request goes to the subscribe, unsubscribe and modify handling, the vacation and tracking
// records or the information replies.

/// One of the standard fields of a submission. Its index is the field's number, and a schema's field list holds
/// one label for each, in the same order.
struct TWebFormField {
    const char* FieldLabel;
    const char* FieldDescription;
    const char* FieldExample;
};
inline constexpr int kWebFormFieldCount = 19;
const std::array<TWebFormField, kWebFormFieldCount>& WebFormFields();

/// The numbers of the standard fields.
enum class WebFormField {
    Action = 0,
    Email = 1,
    Group = 2,
    FullName = 3,
    FirstName = 4,
    // 5 to 15: the text fields of the member details, in the order of TQVNAddress.
    Birthday = 16,
    Sex = 17,
    Language = 18,
};

/// The arguments of ProcessWebFormMessage, in this order.
struct WebFormMessage {
    QString SchemaName;  ///< Empty or "Default Schema": the default schema.
    QStringList Body;
    QString SavedMessageFile;  ///< Kept with the request; may be empty.
    DateTime MessageDate;
    QString SenderAddress;             ///< May be empty.
    bool SendAcknowledgements = true;  ///< A "Verbosity" field decides instead.
    bool DoubleOptIn = true;           ///< A "Verbosity" field decides instead.
    bool UseSenderWhenNoAddress = false;
    QString ResponseMessageFile;  ///< Sent to the submitter afterwards; empty for none.
    QString ResponseSubject;
    int ResponseHistoryCode = 0;
    QString ResponseRuleName;
    QString ResponseSender;  ///< "Name <address>" or an address.
    QString ResponseCc;
};

/// True when an address was found and the request handed on, or, with a response file, whether the response was
/// sent. Every failure is written to the history (ErrorFormMessage) and gives false; nothing is raised.
bool ProcessWebFormMessage(const WebFormMessage& message);

/// The sample subject of a subject list: its first entry not beginning "SENDER:", else the standard one.
QString GetWebFormSubject(const QStringList& subjects);

/// Reading one field from a line. Never fails.
struct WebFormFieldMatch {
    bool Found = false;
    QString Value;
};
WebFormFieldMatch GetWebFormFieldValue(const QString& line, const QString& label, const QString& delimiter,
                                       bool allowDashless);
/// Takes tabs, blanks, "*" and "-" from the start (and, with trailingToo, from the end).
QString TrimWebFormText(const QString& text, bool trailingToo);

// The logic of the schema choice that editors put beside every place where a schema is chosen: item 0 is the
// default schema, the last item creates a new one. The combo widget holds the items and the last valid index.

inline constexpr char kCreateNewSchemaItem[] = "Create New Schema...";

/// The items: "Default Schema", the named schemas of the schema folder (sorted, without extension), and the item
/// that creates a new one.
QStringList SchemaComboItems();
/// The items filled again, with the index of the choice that the combo showed before (its text).
struct SchemaComboFill {
    QStringList Items;
    int Index = 0;
};
SchemaComboFill FillSchemaCombo(const QString& currentItemText);
/// The schema that an item's text names; empty for the default schema and the create item.
QString GetSchemaComboName(const QString& itemText);
/// The index of the item with the name (any case); 0, the default schema, for an empty or unknown name.
int SelectSchemaInCombo(const QStringList& items, const QString& name);

/// How to draw an item: its text and the index of its toolbar image.
struct SchemaComboItemLook {
    QString Text;
    int ImageIndex = 0;
};
SchemaComboItemLook DrawSchemaComboItem(const QString& itemText);

/// The outcome of choosing an item: the index to show afterwards, and the items when they were filled again.
struct SchemaComboChoice {
    int Index = 0;
    bool Refilled = false;
    QStringList Items;
};
/// chosen: the index the user picked; lastValid: the index kept before. Picking the create item asks for a new
/// schema through the editor of the requests layer's host.
SchemaComboChoice SchemaComboChange(const QStringList& items, int chosen, int lastValid);

/// Empties the cache of schema display names.
void ClearSchemaNameCache();
