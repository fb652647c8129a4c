#pragma once
// The web-form creation wizard: six pages that choose the kind of form, its key fields, the other fields, the style
// and the form-mail details, and a last page with the form's HTML to copy or save. The HTML itself is written by
// incoming/web_form_html.h; this window only reads its controls into a WebFormWizardSettings and shows the result.
//
// A preview of the whole page stays beside the pages. It is built again a moment after each change that alters the
// form, later after typing, ticking or moving a field, so that a run of quick changes builds it once. The last
// settings are written whenever the window closes, whatever closed it.
//
// It is a dialog of its own rather than a WizardFrame: the preview stands beside every page, the caption counts the
// steps that the kind of form shows, and the last page has no Finish, only Close.

#include "incoming/web_form_html.h"

#include <QDialog>

class HtmlControl;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QComboBox;
class QGroupBox;
class QShortcut;
class QStackedWidget;
class QTimer;
class QToolButton;
class TVtjvCheckTreeViewComboBox;

class TdlgWebFormWizard : public QDialog {
public:
    enum Page { FormTypePage = 0, KeyFieldsPage, OtherFieldsPage, StylingPage, CgiDetailsPage, FinishPage };
    static constexpr int kPageCount = 6;
    /// The waits of the preview after a change.
    static constexpr int kQuickPreviewMs = 666;
    static constexpr int kSlowPreviewMs = 2000;

    explicit TdlgWebFormWizard(QWidget* owner);
    ~TdlgWebFormWizard() override;

    /// The choices as the controls hold them.
    WebFormWizardSettings Settings() const;
    void SetSettings(const WebFormWizardSettings& settings);

    Page CurrentPage() const;
    /// The pages that the chosen kind of form shows, in order.
    QList<Page> ShownPages() const;
    HtmlControl& Preview() const { return *webPreview; }
    /// The preview timer waits to build the preview.
    bool PreviewPending() const;
    /// How many times the preview was built, for those who wait for it.
    int PreviewBuilds() const { return m_previewBuilds; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeFormTypePage();
    QWidget* MakeKeyFieldsPage();
    QWidget* MakeOtherFieldsPage();
    QWidget* MakeStylingPage();
    QWidget* MakeCgiDetailsPage();
    QWidget* MakeFinishPage();
    QLabel* MakeFaqLink(QWidget* parent, const char* name);

    void LoadStyles();
    void LoadLastSettings();
    void SaveLastSettings();

    void GoTo(Page page);
    void Next();
    void Previous();
    bool CheckPage();
    void EnterKeyFields();
    void UpdateButtons();
    void UpdateKeyFieldControls();
    void UpdateCgiControls();
    void TypeChosen();

    void FillOtherFields(const QList<THTMLFormField>& fields);
    void ShowFieldText(QListWidgetItem& item);
    void MoveField(int by);
    void RenameField();
    void TickAllFields(bool checked);
    void UpdateFieldButtons();

    void RestartPreview(int delayMs);
    void BuildPreview();
    void OpenPreviewInBrowser();
    void CopyToClipboard();
    void SaveToFile();
    void ShowHelp(const QString& anchor);

    WebFormType Type() const;

    QLabel* lblHeading;
    QStackedWidget* pgcPages;
    // Form Type
    QListWidget* lstFormType = nullptr;
    QLabel* lblDescription = nullptr;
    // Key Fields
    QGroupBox* grpGroup = nullptr;
    QRadioButton* rbNoGroup = nullptr;
    QRadioButton* rbOneGroup = nullptr;
    QRadioButton* rbSeveralGroups = nullptr;
    QLabel* lblGroup = nullptr;
    TVtjvCheckTreeViewComboBox* cmbGroup = nullptr;
    QGroupBox* grpName = nullptr;
    QRadioButton* rbNoName = nullptr;
    QRadioButton* rbFirstAndLast = nullptr;
    QRadioButton* rbFullName = nullptr;
    // Other Fields
    QListWidget* lstFields = nullptr;
    QPushButton* btnMoveUp = nullptr;
    QPushButton* btnMoveDown = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnDeselectAll = nullptr;
    // Styling
    QComboBox* cmbStyle = nullptr;
    QLineEdit* edtHeading = nullptr;
    // CGI Details
    QLineEdit* edtFormMail = nullptr;
    QPlainTextEdit* memHiddenFields = nullptr;
    QLabel* lblDestEmail = nullptr;
    QLineEdit* edtDestEmail = nullptr;
    QLabel* lblSubject = nullptr;
    QLineEdit* edtSubject = nullptr;
    // Finish
    QPlainTextEdit* memOutput = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnSave = nullptr;
    // Beside and below the pages
    HtmlControl* webPreview;
    QToolButton* btnOpenPreview;
    QPushButton* btnHelp;
    QPushButton* btnPrevious;
    QPushButton* btnNext;
    QPushButton* btnCancel;
    QTimer* tmrPreview;
    QShortcut* m_groupKeys = nullptr;

    WebFormSources m_sources;
    QString m_filename;
    bool m_shownBefore = false;
    bool m_loading = false;
    int m_pickerWithAll = -1;  ///< Whether the group picker offers all groups; -1 before it is first set up.
    int m_previewBuilds = 0;
    QSize m_storedSize;
};

/// Where the wizard keeps its last settings.
QString WebFormWizardSettingsFile();
