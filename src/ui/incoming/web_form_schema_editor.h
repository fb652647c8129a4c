#pragma once

#include "requests/web_form_schema_edit.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class TLinkLabel;

/// What the schema editor shows besides the schema: 0 also the subjects that mark web-form messages, 1 the schema
/// alone, 2 the subjects as a warning for auto-responder web forms. The stored values are these numbers.
enum class WebFormSchemaEditMode { WithSubjects = 0, SchemaOnly = 1, AutoResponderWarning = 2 };

/// Edits one web-form schema (empty or "Default Schema": the default one). True when it was saved; false on Cancel
/// and when the save failed (its error has been shown).
///
/// The editor edits the schema selected in the shared web-form mapping, which web-form processing reads. Cancel puts
/// that object back as it was when the editor opened, also after "Create Web Form..." copied the labels into it for
/// the wizard: unsaved labels must not be read by the processing of the next submission.
bool EditWebFormSchema(WebFormSchemaEditMode mode, const QString& schemaName);

/// "Web Form Message Formatting": the labels of the standard fields, the delimiter, the custom-fields flag and the
/// display name of one schema, in mode 0 also the subjects, with an example of the message that a form must send.
class TdlgOptionsWebForms : public QDialog {
public:
    explicit TdlgOptionsWebForms(QWidget* owner = nullptr);

    /// Shows the values; the display name is read-only for the default schema.
    void SetEdit(const WebFormSchemaEdit& edit);
    /// The values as the controls hold them.
    WebFormSchemaEdit Edit() const;
    /// Arranges the pages and the subject list for the mode.
    void ApplyMode(WebFormSchemaEditMode mode);
    WebFormSchemaEditMode Mode() const { return m_mode; }
    /// Builds the example from the controls now.
    void UpdateExample();
    /// Whether an example is waiting to be built.
    bool ExamplePending() const;

    QTabWidget* pgcWebForms;
    QWidget* tabSubjects;
    QLabel* lblSubjects;
    QListWidget* lbxSubjects;
    QPushButton* btnEditSubjects;
    QWidget* tabFields;
    QTableWidget* grdFields;
    QLabel* lblDelimiter;
    QLineEdit* edtDelimiter;
    QCheckBox* chkCustomFields;
    TLinkLabel* lnkEditCustomFields;
    QLabel* lblDisplayName;
    QLineEdit* edtDisplayName;
    QGroupBox* grpExample;
    QLabel* lblExampleSubject;
    QLineEdit* edtExampleSubject;
    QPlainTextEdit* memExample;
    QPushButton* btnCreateWebForm;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void Connect();
    void SetSubjects(const QStringList& subjects);
    QStringList Subjects() const;
    void EditSubjects();
    void EditCustomFieldList();
    void CommitOpenLabel();
    void CreateWebForm();
    void TryAccept();

    QTimer* m_exampleTimer;
    WebFormSchemaEditMode m_mode = WebFormSchemaEditMode::WithSubjects;
    bool m_defaultSchema = true;
};
