#pragma once

#include "exchange/import_engine.h"
#include "foundation/smtp_address.h"
#include "platform/date_time.h"
#include "sending/recipient_chooser.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// A message, an SMS or a letter sent to the rows of a file or data source instead of to members: the file read by an
// import engine of its own, the columns that hold the address (or the phone number) and the names, remembered by
// column name, an optional filter on one field, and the cursor that the sending and letter code walk. The
// recipients-file dialog is a window over one of these.

/// The section of the mapping file that remembers the columns chosen for a sending.
inline constexpr const char* kSendMappingSection = "SendMapping";

/// The column lists' choices: a field's index, -1 for none; and whether each name box is ticked.
struct RecipientColumns {
    int Address = -1;  ///< The e-mail address or, for SMS, the phone number.
    int FullName = -1;
    int FirstName = -1;
    int LastName = -1;
    bool FullNameChecked = false;
    bool FirstNameChecked = false;
    bool LastNameChecked = false;
};

/// What a load of the file asks for.
struct RecipientsFileLoad {
    QString FileName;  ///< As the file box holds it: a path, or a connection string in the data-source mode.
    QString TableName;
    bool HeaderRow = true;
    bool ShowMessages = false;
};

/// What ReloadIfChanged found.
enum class FileChange { Unchanged, Reload, Declined };

class TRecipientsFile : public RecipientsFileRows {
public:
    TRecipientsFile();

    TdmImportWithSM& Engine() { return m_engine; }
    const TdmImportWithSM& Engine() const { return m_engine; }

    RecipientType Type() const { return m_type; }
    void SetRecipientType(RecipientType type) { m_type = type; }

    /// The file box's text: what was loaded or is to be loaded.
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }

    // The content

    /// Empties the engine's table and the column choices.
    void ClearContent();
    /// Loads the source and chooses its columns: those remembered by name, else guessed. False with the reason in
    /// LoadError; the content is then empty. An error of the program's own (not of the file) empties the content
    /// and is raised again.
    bool Load(const RecipientsFileLoad& load);
    bool Loaded() const { return m_loaded; }
    const QString& LoadError() const { return m_loadError; }
    void SetLoadError(const QString& error) { m_loadError = error; }
    /// The file's last change when it was loaded; no date for a data source or when it cannot be read.
    DateTime FileDate() const { return m_fileDate; }

    /// The field labels, in field order: the filter field's list.
    QStringList FieldLabels() const { return m_labels; }
    /// The items of the column lists: each label, with "  (e.g. value)" when the first row has a value.
    QStringList ColumnItems() const { return m_items; }
    int FieldCount() const { return static_cast<int>(m_labels.size()); }
    /// The columns chosen by the last load, which the window may change.
    RecipientColumns Columns;
    /// The filter field that the last load selected: the one selected before it when the file still has it, else
    /// the first field.
    QString FilterField() const { return m_filterField; }
    /// The filter field to select again after the next load.
    void SetFilterField(const QString& field) { m_filterField = field; }

    /// Remembers the chosen columns by label in the mapping file. Never fails: an error is logged, and then nothing
    /// of this save is written.
    void SaveFieldMapping() const;

    // Filtering

    /// Applies the filter line when the timer fires: with a value, the filter of the field (off when the box is not
    /// ticked); without one, the filter stays as it was, except that an unticked box always switches it off. False
    /// when the filter could not be set, and the box is to be unticked.
    bool ApplyFilter(bool enabled, const QString& field, const QString& evaluator, const QString& value);
    /// "Recipient Count: " and the row count of the filtered source.
    QString CountText() const;

    // The cursor over the (filtered) rows

    qint64 GetRecipientCount() const;
    void FirstRecipient();
    void NextRecipient();
    void PriorRecipient();
    void LastRecipient();
    /// A source is open and the cursor is not past the last row.
    bool HasCurrentRecipient() const;

    // The current row

    TSmtpAddress GetCurrentEmailAddress() const;
    QString GetCurrentMobilePhone() const;
    /// Without addressFallback, the display name in the address column is not used.
    QString GetCurrentFullName(bool addressFallback = true) const;
    QString GetCurrentFirstName() const;
    QString GetCurrentLastName() const;
    /// The personalization value of a field for the current row. A name that matches no field raises "Unknown Field"
    /// with raiseIfUnknown, else gives an empty text.
    QString GetFieldValue(const QString& fieldName, bool raiseIfUnknown) const;
    /// The same, with nothing for a name that matches no field.
    std::optional<QString> FindFieldValue(const QString& fieldName) const;

    /// The position (from 0) of the next row after fromPosition whose address holds the text, wrapping round to the
    /// first row; the cursor stays there. -1, with the cursor where it was, when there is none.
    qint64 FindRecipient(const QString& text, qint64 fromPosition);

    /// Whether the current row can be sent to. Otherwise the reason is shown (showInfo) and the result is false, or
    /// the user is asked whether to go on anyway.
    bool ValidateRecipients(bool showInfo) const;

    /// Whether the loaded file changed on disk since it was loaded, and if so whether the user wants it again. A
    /// declined change is not asked about again.
    FileChange ReloadIfChanged();

    // RecipientsFileRows
    void First() override { FirstRecipient(); }
    bool Eof() const override { return !HasCurrentRecipient(); }
    void Next() override { NextRecipient(); }
    qint64 RowCount() const override { return GetRecipientCount(); }
    QString Address() const override { return GetCurrentEmailAddress().GetAddress(); }
    QString Name() const override { return GetCurrentFullName(); }
    QString Mobile() const override { return GetCurrentMobilePhone(); }
    std::optional<QString> FieldValue(const QString& name) const override { return FindFieldValue(name); }

private:
    void ReadFieldMapping();
    void GuessColumns(const QStringList& firstValues);
    QString Cell(int index) const;
    int FieldIndex(const QString& name) const;
    const char* AddressKey() const;

    TdmImportWithSM m_engine;
    RecipientType m_type = RecipientType::Email;
    QString m_fileName;
    bool m_loaded = false;
    QString m_loadError;
    DateTime m_fileDate;
    QStringList m_labels;
    QStringList m_items;
    QString m_filterField;
    /// The source's field of each name asked for, found once for each load.
    mutable QHash<QString, int> m_fieldIndex;
};
