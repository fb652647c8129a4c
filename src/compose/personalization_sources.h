#pragma once

#include <QString>

#include <optional>

// Where personalization reads the values of a recipient: the current member of the open list, or the current row of
// a recipients file. The layers that own them connect their readers at start-up (Provide<PersonalizationSources>);
// until then these defaults answer as if there were no member and no file.

struct MemberFieldRead {
    bool Ok = true;  ///< False: no such field, and the user did not accept going on without it.
    QString Value;
};

class PersonalizationSources {
public:
    virtual ~PersonalizationSources() = default;

    /// The current member's value of a members-table field or custom field, under its name or key ("FirstName",
    /// "Favourite Colour", "Index", "PostalAddress"...). Line breaks come as "|", dates in the default form (in the
    /// short date format with forCondition), the index as "UID" and the number (the bare number with forCondition).
    /// An unknown field asks the user when interactive, and is not Ok without interactive.
    virtual MemberFieldRead GetCurrentMemberFieldValue(const QString& fieldName, bool forCondition, bool interactive);
    /// The current member's group text: its last joined group when it belongs to one group, else its groups joined
    /// by commas.
    virtual QString GetCurrentMemberGroupName() { return {}; }
    /// Makes the member with this address the current one; false when there is none.
    virtual bool LocateMemberByAddress(const QString&) { return false; }
    /// A custom field of the open list with this name holds dates.
    virtual bool IsDateCustomField(const QString&) { return false; }

    /// A column of the current row of the recipients file in use (ActiveRecipientsFile); nothing when the file has
    /// no such column or no file is in use.
    virtual std::optional<QString> GetRecipientsFileValue(const QString& column);
};

/// The columns of a recipients file's current row, as personalization names them.
class RecipientsFileFields {
public:
    virtual ~RecipientsFileFields() = default;
    /// Nothing when the file has no such column.
    virtual std::optional<QString> FieldValue(const QString& name) const = 0;
};

/// Makes a recipients file the one whose current row personalization reads, for as long as it lives: whatever walks
/// a file's rows to personalize them (a recipient list's build, a preview) holds one around the walk. Nested ones
/// give the outer file back when they go.
class ActiveRecipientsFile {
public:
    explicit ActiveRecipientsFile(const RecipientsFileFields* file);
    ~ActiveRecipientsFile();
    ActiveRecipientsFile(const ActiveRecipientsFile&) = delete;
    ActiveRecipientsFile& operator=(const ActiveRecipientsFile&) = delete;

    /// The file in use; null while none is.
    static const RecipientsFileFields* Current();

private:
    const RecipientsFileFields* m_outer;
};
