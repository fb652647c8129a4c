#pragma once

#include "exchange/recipients_file.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

/// "Specify Recipient List File": the file or data source whose rows a message, an SMS or a letter goes to, the
/// columns of the address and the names, and a filter on one field. The window over a TRecipientsFile, which stays
/// loaded between showings; each showing first offers to reload a file that changed on disk.
class TdlgRecipientsFromFile : public QDialog {
public:
    explicit TdlgRecipientsFromFile(QWidget* owner = nullptr);
    ~TdlgRecipientsFromFile() override;

    TRecipientsFile& File() { return m_file; }

    /// Puts the name into the file box, which loads it.
    void SetFilename(const QString& fileName);
    QString GetFilename() const;
    void SetRecipientType(RecipientType type);
    /// OK and Cancel (true), or one Close button in OK's place.
    void SetOkCancelMode(bool value);
    bool IsOkCancelMode() const { return m_okCancelMode; }
    bool Loaded() const { return m_file.Loaded(); }
    qint64 GetRecipientCount() const { return m_file.GetRecipientCount(); }
    QStringList GetColumnNames() const { return m_file.FieldLabels(); }

    /// Edits the current row's fields in memory; true when the editor closed with OK.
    bool EditCurrentRecipient(QWidget* owner);
    /// Asks to reload a source file that changed on disk since it was loaded.
    void ReloadIfChanged();

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearContent();
    void SetUpSourceControls();
    void FileNameChanged();
    void LoadFile(bool showMessages);
    void ShowColumns();
    void ReadColumns();
    void UpdateControlStates();
    void FilterChanged();
    void UpdateFilter();
    void ShowCount();
    void Browse();
    void ChooseDataSource();

    TRecipientsFile m_file;
    bool m_okCancelMode = true;
    /// Set while the window fills its own controls, whose change signals then do nothing.
    bool m_filling = false;

    QLabel* lblFilename;
    QLineEdit* edtFilename;
    QPushButton* btnLoadRecip;
    QPushButton* btnDataSource;
    QLabel* lblTableName;
    QComboBox* cmbTableName;
    QCheckBox* chkHasHeaderRow;
    QLabel* lblEmailColumn;
    QComboBox* cmbEmailColumn;
    QCheckBox* chkFullnameColumn;
    QComboBox* cmbFullnameColumn;
    QCheckBox* chkFirstNameColumn;
    QComboBox* cmbFirstNameColumn;
    QCheckBox* chkLastNameColumn;
    QComboBox* cmbLastNameColumn;
    QCheckBox* chkFilterEnabled;
    QComboBox* cmbFilterField;
    QComboBox* cmbFilterEvaluator;
    QLineEdit* edtFilterValue;
    QLabel* lblStatus;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnClose;
    QPushButton* btnHelp;
    QTimer* tmrUpdateFilter;
};

/// Reads the addresses (or the phone numbers) of a structured file through the dialog, shown modally: after OK the
/// display text of every row's address, in row order, is added to the list. False when cancelled or after an error,
/// which is shown.
bool LoadAddressesFromRecipientsFile(QWidget* owner, const QString& fileName, QStringList& addresses,
                                     bool phoneNumbers);

/// Gives the message windows their recipients-file dialogs, and the address-entry dialogs the reading of structured
/// files.
void ProvideRecipientsFileDialogs();
