#include "ui/options/signature_editor_dialog.h"

#include "foundation/html_text.h"
#include "foundation/prompts.h"
#include "ui/editor/attachments_frame.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/html_control.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr char kNoClipboardText[] = "Clipboard does not contain text!";
constexpr char kLoadError[] = "Load Error";

QString WrapAsDocument(const QString& html)
{
    return "<HTML><BODY>" + html + "</BODY></HTML>";
}

/// What stands between the body tags; the whole text when it has none.
QString BodyContent(const QString& html)
{
    static const QRegularExpression body("<body[^>]*>(.*)</body\\s*>",
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(html);
    return match.hasMatch() ? match.captured(1) : html;
}

QStringList LinesOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    return text.split(QRegularExpression("\r\n|\n|\r"));
}

QToolButton* MakeToolButton(QWidget* parent, const char* name, const char* icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon::fromTheme(icon));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    return button;
}

bool ReadTextFile(const QString& fileName, QString& text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(file.readAll());
    return file.error() == QFile::NoError;
}

}  // namespace

TdlgEditSignature::TdlgEditSignature(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgEditSignature");
    setWindowTitle("Edit Signature");
    setSizeGripEnabled(true);

    lblHeading = new QLabel(this);
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    lblHeading->setFont(headingFont);

    auto* lblPlain = new QLabel("&Plain text:", this);
    lblPlain->setObjectName("lblPlainText");
    TextEditor = new QPlainTextEdit(this);
    TextEditor->setObjectName("TextEditor");
    TextEditor->setTabChangesFocus(true);
    lblPlain->setBuddy(TextEditor);
    btnPasteText = MakeToolButton(this, "btnPasteText", "edit-paste", "Paste from clipboard");
    btnLoadText = MakeToolButton(this, "btnLoadText", "document-open", "Load text from a file");

    chkCustomHTML = new QCheckBox("Use custom text for Rich Text (&HTML) format messages:", this);
    chkCustomHTML->setObjectName("chkCustomHTML");

    m_editor = new TfraEditor(this);
    m_editor->setObjectName("fraHTMLEditor");
    EditorHost host;
    host.Kind = EditorKind::Automated;
    host.OnChange = [this](TfraEditor&) {
        if (m_ready)
            m_htmlChanged = true;
    };
    m_editor->Initialize(host);
    m_editor->SetEditorFeatures(EditorFeature::InsertLink);
    m_editor->Attachments().hide();
    m_editor->SetHTMLMode(true);
    connect(m_editor, &TfraEditor::DocumentReadyPassDone, this, [this] {
        if (!m_ready)
            OnEditorReady();
    });
    btnPasteHTML = MakeToolButton(this, "btnPasteHTML", "edit-paste", "Paste from clipboard");
    btnLoadHTML = MakeToolButton(this, "btnLoadHTML", "document-open", "Load HTML from a file");

    // The formatting that a signature needs, from the editor's own commands.
    auto* formatBar = new QToolBar(this);
    formatBar->setObjectName("tbrFormat");
    formatBar->setIconSize(QSize(16, 16));
    for (const char* name : {"actBold", "actItalics", "actUnderline", "actInsertLink"}) {
        if (QAction* action = m_editor->Actions().Find(name))
            formatBar->addAction(action);
    }

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName("pnlButtons");
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(lblPlain, 0, 0, 1, 2);
    grid->addWidget(TextEditor, 1, 0);
    auto* plainButtons = new QVBoxLayout;
    plainButtons->addWidget(btnPasteText);
    plainButtons->addWidget(btnLoadText);
    plainButtons->addStretch(1);
    grid->addLayout(plainButtons, 1, 1);
    grid->addWidget(chkCustomHTML, 2, 0, 1, 2);
    auto* htmlColumn = new QVBoxLayout;
    htmlColumn->setSpacing(0);
    htmlColumn->addWidget(formatBar);
    htmlColumn->addWidget(m_editor, 1);
    grid->addLayout(htmlColumn, 3, 0);
    auto* htmlButtons = new QVBoxLayout;
    htmlButtons->addWidget(btnPasteHTML);
    htmlButtons->addWidget(btnLoadHTML);
    htmlButtons->addStretch(1);
    grid->addLayout(htmlButtons, 3, 1);
    grid->setRowStretch(1, 2);
    grid->setRowStretch(3, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addLayout(grid, 1);
    layout->addWidget(m_buttons);

    setTabOrder(TextEditor, btnPasteText);
    setTabOrder(btnPasteText, btnLoadText);
    setTabOrder(btnLoadText, chkCustomHTML);
    setTabOrder(chkCustomHTML, m_editor);
    setTabOrder(m_editor, btnPasteHTML);
    setTabOrder(btnPasteHTML, btnLoadHTML);

    connect(TextEditor, &QPlainTextEdit::textChanged, this, &TdlgEditSignature::OnPlainTextChanged);
    connect(chkCustomHTML, &QCheckBox::toggled, this, &TdlgEditSignature::UpdateCustomState);
    connect(btnPasteText, &QToolButton::clicked, this, &TdlgEditSignature::PasteText);
    connect(btnPasteHTML, &QToolButton::clicked, this, &TdlgEditSignature::PasteHTML);
    connect(btnLoadText, &QToolButton::clicked, this, &TdlgEditSignature::LoadText);
    connect(btnLoadHTML, &QToolButton::clicked, this, &TdlgEditSignature::LoadHTML);
    UpdateCustomState();
    resize(640, 560);
}

void TdlgEditSignature::SetHeading(const QString& heading)
{
    lblHeading->setText(heading);
}

void TdlgEditSignature::SetPlainText(const QString& text)
{
    TextEditor->setPlainText(text);
}

QString TdlgEditSignature::PlainText() const
{
    return TextEditor->toPlainText();
}

void TdlgEditSignature::SetCustomHTML(bool custom)
{
    chkCustomHTML->setChecked(custom);
    UpdateCustomState();
}

bool TdlgEditSignature::CustomHTML() const
{
    return chkCustomHTML->isChecked();
}

void TdlgEditSignature::SetHTML(const QString& html)
{
    m_currentHtml = html;
    if (m_ready)
        LoadIntoEditor(html);
    else
        m_pendingHtml = html;
}

void TdlgEditSignature::LoadIntoEditor(const QString& html)
{
    m_currentHtml = html;
    m_editor->SetHTMLBody(WrapAsDocument(html));
}

QString TdlgEditSignature::HTMLResult() const
{
    if (!m_htmlChanged)
        return m_currentHtml;
    if (!m_pendingHtml.isEmpty())
        return m_pendingHtml;
    if (m_ready)
        return BodyContent(m_editor->HTMLEditor().Source()).trimmed();
    return m_currentHtml;
}

void TdlgEditSignature::OnEditorReady()
{
    m_ready = true;
    if (!m_pendingHtml.isEmpty())
        LoadIntoEditor(m_pendingHtml);
    else
        LoadIntoEditor(TextToHtml(TextEditor->toPlainText()));
    m_pendingHtml.clear();
    m_htmlChanged = false;
}

void TdlgEditSignature::OnPlainTextChanged()
{
    if (!chkCustomHTML->isChecked() && m_ready)
        LoadIntoEditor(TextToHtml(TextEditor->toPlainText()));
}

void TdlgEditSignature::UpdateCustomState()
{
    const bool custom = chkCustomHTML->isChecked();
    // Without custom HTML the editor only shows the plain text as HTML.
    m_editor->SetReadOnly(!custom);
    btnPasteHTML->setEnabled(custom);
    btnLoadHTML->setEnabled(custom);
}

void TdlgEditSignature::PasteText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) {
        ShowError(kNoClipboardText);
        return;
    }
    TextEditor->setFocus();
    TextEditor->paste();
}

void TdlgEditSignature::PasteHTML()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || (!data->hasText() && !data->hasHtml())) {
        ShowError(kNoClipboardText);
        return;
    }
    m_editor->HTMLEditor().setFocus();
    m_editor->Paste();
}

void TdlgEditSignature::LoadText()
{
    const QString fileName = PromptForOpenFile({.Title = "Load Text", .Filter = "Text Files (*.txt)|*.txt"});
    if (fileName.isEmpty())
        return;
    QString text;
    if (!ReadTextFile(fileName, text)) {
        ShowError(kLoadError);
        return;
    }
    TextEditor->setPlainText(text);
}

void TdlgEditSignature::LoadHTML()
{
    const QString fileName =
        PromptForOpenFile({.Title = "Load HTML", .Filter = "HTML Files (*.html, *.htm)|*.htm;*.html"});
    if (fileName.isEmpty())
        return;
    QString html;
    if (!ReadTextFile(fileName, html)) {
        ShowError(kLoadError);
        return;
    }
    // The file's body is the HTML now, edited or not.
    if (m_ready)
        LoadIntoEditor(BodyContent(html).trimmed());
    else
        SetHTML(BodyContent(html).trimmed());
    m_htmlChanged = false;
}

bool PromptToEditSignature(QWidget* owner, const QString& caption, const QString& heading, QStringList& htmlLines,
                           QStringList& plainLines)
{
    TdlgEditSignature dialog(owner);
    dialog.setWindowTitle(caption);
    dialog.SetHeading(heading);
    const QString html = htmlLines.join('\n');
    dialog.SetCustomHTML(!html.isEmpty());
    dialog.SetPlainText(plainLines.join('\n'));
    dialog.SetHTML(html);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    htmlLines = dialog.CustomHTML() ? LinesOf(dialog.HTMLResult()) : QStringList();
    plainLines = LinesOf(dialog.PlainText());
    return true;
}
