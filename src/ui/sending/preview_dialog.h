#pragma once

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "sending/recipient_chooser.h"
#include "sending/sending_profile.h"

#include <QDialog>

#include <functional>

class HtmlControl;
class LetterDocument;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class WordProcessor;

/// What the preview shows and how. The kinds are the chooser's recipient types.
struct PreviewSetup {
    RecipientType Kind = RecipientType::Email;
    QString Caption = "Preview Message";
    /// The final confirmation before a mailing goes out: OK sends, Close becomes Cancel.
    bool Confirm = false;
    /// Step through the recipients; otherwise the message is shown once, for nobody in particular.
    bool Navigate = true;
    QString DateFormat;
    QString CurrentYearDateFormat;
    QStringList Defaults;
    QStringList Fields;
    bool Personalize = false;
    TVtMessage Message;
    /// The sender as the window shows it; personalized per recipient when it holds fields.
    QString SenderText;
    TSendingSignature Signature;
    TSmtpAddress SenderAddress;
    QString RecipientText;
    /// The gateway's longest SMS.
    int SmsMaxLength = 160;
    /// Letters: the caller fills the letter page with labels (LetterPreview), and the message's own text is not
    /// shown there.
    bool Labels = false;
    /// Letters: the letter as the editor holds it; without one, the message body is read as RTF.
    const LetterDocument* Letter = nullptr;
};

/// "Preview Message": a message as one recipient will receive it, with its fields and conditions filled in for that
/// recipient. The user steps through the chooser's recipients, finds one, leaves one out of the sending, edits the
/// member, prints or saves the preview; with OK it is the last confirmation before a mailing goes out. It reads one
/// recipient at a time, so it opens at once on any list.
class TdlgPreview : public QDialog {
public:
    /// The bottom "Print..." button's result: the letter editor prints.
    static constexpr int kPrintResult = 1234;

    TdlgPreview(TRecipientChooser& chooser, QWidget* owner = nullptr);
    ~TdlgPreview() override;

    void SetupPreview(const PreviewSetup& setup);
    /// The "Show All Labels" button, with the letter editor's routine that fills the preview with every label.
    void SetShowAllLabels(bool visible, std::function<void(QTextEdit& preview)> showAll = {});

    /// The caller fills it with "caption|value" lines; "^" before a caption draws it bold.
    QListWidget& Statistics() const { return *lbxStatistics; }
    /// Where the caller copies the pictures of an HTML message; removed with the dialog.
    QString PictureFolder() const { return m_folder; }
    /// The recipient shown now.
    QString CurrentAddress() const { return m_currentAddress; }
    /// The page that shows labels, and a letter's text for saving.
    QTextEdit& LetterPreview() const { return *wpPreview; }
    /// A letter's pages as the editor shows them and the printer prints them: header, body, footer and pictures.
    WordProcessor& LetterPages() const { return *wpLetterPages; }

    void ShowCurrentRecipient();
    void FirstRecipient();
    void PriorRecipient();
    void NextRecipient();
    void LastRecipient();
    void FindRecipient();
    void ExcludeRecipient();
    void EditMember();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString Personalized(const QString& text, bool html, const QStringList& values) const;
    void ShowHtml(const QString& source);
    /// The letter, merged for the current recipient when personalized.
    void ShowLetter(const QStringList& values);
    bool ContentHasFocus() const;
    void PrintPreview();
    void SavePreview();
    void ShowContextMenu(QWidget& control, const QPoint& position);

    TRecipientChooser& m_chooser;
    PreviewSetup m_setup;
    QString m_folder;
    QString m_previewFile;
    QString m_currentAddress;
    std::function<void(QTextEdit&)> m_showAllLabels;
    /// A letter's text: the message body, read as RTF.
    std::unique_ptr<LetterDocument> m_letter;

    QLineEdit* edtRecipient;
    QLabel* lblSubject;
    QLineEdit* edtSubject;
    QLabel* lblSender;
    QLineEdit* edtSender;
    QToolButton* btnFirst;
    QToolButton* btnPrior;
    QToolButton* btnNext;
    QToolButton* btnLast;
    QToolButton* btnFind;
    QToolButton* btnExclude;
    QToolButton* btnEditMember;
    QLabel* lblMessage;
    QLabel* lblExcludedRecipient;
    QTabWidget* pgcBody;
    HtmlControl* webPreviewHTML;
    QPlainTextEdit* memHTMLSource;
    QTextEdit* memPreviewPlain;
    QTextEdit* wpPreview;
    WordProcessor* wpLetterPages;
    QPlainTextEdit* memRawPlain;
    QPlainTextEdit* memRawHTML;
    QListWidget* lbxStatistics;
    QWidget* tabPreview;
    QWidget* tabHtmlSource;
    QWidget* tabPlain;
    QWidget* tabPreviewWP;
    QWidget* tabRaw;
    QWidget* tabStatistics;
    QPushButton* btnShowAllLabels;
    QPushButton* btnPrint;
    QPushButton* btnOK;
    QPushButton* btnClose;
};
