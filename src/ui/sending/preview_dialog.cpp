/*
 * Shows a message, text message or letter as a recipient would get it, steps through the
 * recipients, and prints or saves what is shown. The constructor builds the tabs; SetupPreview has
 * to come before the dialog opens, since it chooses the tabs and stores the texts with their
 * fields unmerged. Moving, finding, excluding and editing all end in ShowCurrentRecipient, which
 * asks the chooser for the current recipient, merges the stored texts again and fills the tabs.
 * HTML is shown from a file in a temporary folder, and a letter is merged in a copy of its
 * document.
 */
#include "ui/sending/preview_dialog.h"

#include "app/main_window_services.h"
#include "compose/letter_document.h"
#include "compose/letter_pages.h"
#include "compose/personalization.h"
#include "compose/personalization_tokens.h"
#include "compose/rtf_format.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "ui/controls/form_placement.h"
#include "ui/editor/html_control.h"
#include "ui/letters/word_processor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>

namespace {

/// Draws "caption|value" in two columns, and a caption that begins with "^" in bold without it.
class StatisticsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString line = index.data().toString();
        // With the text cleared, the style draws only the background and the selection, and both
        // columns are then painted over them.
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

        // The caption ends at the first bar, and the rest, further bars included, is the value:
        // "^Size|1|2" gives a bold "Size" and the value "1|2". A line without a bar is all
        // caption.
        QString caption = line.section('|', 0, 0);
        const QString value = line.contains('|') ? line.section('|', 1) : QString();
        QFont font = option.font;
        if (caption.startsWith('^')) {
            caption.remove(0, 1);
            font.setBold(true);
        }
        const int width = option.rect.width();
        // From a width of 390 the caption column is 320 wide; below that the value keeps 70. A
        // width of 400 gives 320 and 80, a width of 300 gives 230 and 70.
        const int captionWidth = width >= 390 ? 320 : width - 70;
        painter->save();
        painter->setFont(font);
        painter->setPen(
            option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // The rectangle ends where the value column begins, so a long caption is cut there instead
        // of running into the value.
        const QRect captionRect =
            option.rect.adjusted(4, 0, 0, 0)
                .intersected(QRect(option.rect.left() + 4, option.rect.top(), captionWidth - 4, option.rect.height()));
        painter->drawText(captionRect, Qt::AlignVCenter | Qt::AlignLeft, caption);
        painter->drawText(option.rect.adjusted(captionWidth, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, value);
        painter->restore();
    }
};

QToolButton* NavigationButton(QWidget* parent, const char* name, const char* icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon::fromTheme(icon));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

QWidget* Page(QTabWidget* pages, const char* name, const QString& caption, QWidget* content)
{
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the content to this layout moves it from the tab widget to the new page, which owns
    // it from then on.
    layout->addWidget(content);
    pages->addTab(page, caption);
    return page;
}

}  // namespace

TdlgPreview::TdlgPreview(TRecipientChooser& chooser, QWidget* owner) : QDialog(owner), m_chooser(chooser)
{
    setObjectName("dlgPreview");
    setWindowTitle("Preview Message");
    setSizeGripEnabled(true);
    new FormPlacement(*this, "Preview");

    // Top
    edtRecipient = new QLineEdit(this);
    edtRecipient->setObjectName("edtRecipient");
    edtRecipient->setReadOnly(true);
    edtSubject = new QLineEdit(this);
    edtSubject->setObjectName("edtSubject");
    edtSubject->setReadOnly(true);
    edtSender = new QLineEdit(this);
    edtSender->setObjectName("edtSender");
    edtSender->setReadOnly(true);
    auto* lblRecipient = new QLabel("&Recipient:", this);
    lblRecipient->setBuddy(edtRecipient);
    lblSubject = new QLabel("&Subject:", this);
    lblSubject->setBuddy(edtSubject);
    lblSender = new QLabel("S&ender:", this);
    lblSender->setBuddy(edtSender);

    btnFirst = NavigationButton(this, "btnFirst", "go-first", "Show the message for the first recipient");
    btnPrior = NavigationButton(this, "btnPrior", "go-previous", "Show the message for the previous recipient");
    btnNext = NavigationButton(this, "btnNext", "go-next", "Show the message for the next recipient");
    btnLast = NavigationButton(this, "btnLast", "go-last", "Show the message for the last recipient");
    btnFind = NavigationButton(this, "btnFind", "edit-find", "Locate a recipient in the sending list by email or name");
    btnExclude = NavigationButton(this, "btnExclude", "list-remove-user", "Exclude this recipient from the sending");
    btnEditMember = NavigationButton(this, "btnEditMember", "user-properties", "Edit this member");
    auto* recipientRow = new QHBoxLayout;
    recipientRow->addWidget(edtRecipient, 1);
    for (QToolButton* button : {btnEditMember, btnExclude, btnFirst, btnPrior, btnNext, btnLast, btnFind})
        recipientRow->addWidget(button);
    auto* top = new QFormLayout;
    top->addRow(lblRecipient, recipientRow);
    top->addRow(lblSender, edtSender);
    top->addRow(lblSubject, edtSubject);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName("lblMessage");
    QFont bold = lblMessage->font();
    bold.setBold(true);
    lblMessage->setFont(bold);

    // Body
    lblExcludedRecipient = new QLabel(this);
    lblExcludedRecipient->setObjectName("lblExcludedRecipient");
    lblExcludedRecipient->setAlignment(Qt::AlignCenter);
    lblExcludedRecipient->setWordWrap(true);
    lblExcludedRecipient->setFont(bold);
    // This label and the tabs take the same place in the dialog: ShowCurrentRecipient shows the
    // label for an excluded recipient and the tabs for the others.
    lblExcludedRecipient->setVisible(false);
    pgcBody = new QTabWidget(this);
    pgcBody->setObjectName("pgcBody");
    webPreviewHTML = new HtmlControl(pgcBody);
    webPreviewHTML->setObjectName("webPreviewHTML");
    memHTMLSource = new QPlainTextEdit(pgcBody);
    memHTMLSource->setObjectName("memHTMLSource");
    memHTMLSource->setReadOnly(true);
    memPreviewPlain = new QTextEdit(pgcBody);
    memPreviewPlain->setObjectName("memPreviewPlain");
    memPreviewPlain->setReadOnly(true);
    memPreviewPlain->setAcceptRichText(false);
    wpPreview = new QTextEdit(pgcBody);
    wpPreview->setObjectName("wpPreview");
    wpPreview->setReadOnly(true);
    // These two editors hold the message with its fields still unmerged, and each personalized
    // view is made from them. Merged text must not be written back here, or the next recipient
    // would see the values of the one before.
    auto* raw = new QWidget(pgcBody);
    memRawPlain = new QPlainTextEdit(raw);
    memRawPlain->setObjectName("memRawPlain");
    memRawHTML = new QPlainTextEdit(raw);
    memRawHTML->setObjectName("memRawHTML");
    auto* rawLayout = new QVBoxLayout(raw);
    rawLayout->addWidget(memRawPlain);
    rawLayout->addWidget(memRawHTML);
    lbxStatistics = new QListWidget(pgcBody);
    lbxStatistics->setObjectName("lbxStatistics");
    lbxStatistics->setItemDelegate(new StatisticsDelegate(lbxStatistics));
    lbxStatistics->setSelectionMode(QAbstractItemView::NoSelection);
    tabPreview = Page(pgcBody, "tabPreview", "Preview", webPreviewHTML);
    tabHtmlSource = Page(pgcBody, "tabHtmlSource", "HTML Source", memHTMLSource);
    tabPlain = Page(pgcBody, "tabPlain", "Plain Text", memPreviewPlain);
    tabPreviewWP = Page(pgcBody, "tabPreviewWP", "Preview-WP", wpPreview);
    // The page holds two views of a letter, this paged one and the text in wpPreview, and
    // SetupPreview makes just one of them visible.
    wpLetterPages = new WordProcessor(tabPreviewWP);
    wpLetterPages->setObjectName("wpLetterPages");
    wpLetterPages->setReadOnly(true);
    wpLetterPages->SetRulersShown(false);
    wpLetterPages->SetZoom(1);
    tabPreviewWP->layout()->addWidget(wpLetterPages);
    tabRaw = Page(pgcBody, "tabRaw", "Raw View", raw);
    tabStatistics = Page(pgcBody, "tabStatistics", "Statistics", lbxStatistics);
    pgcBody->setTabVisible(pgcBody->indexOf(tabRaw), false);

    // Qt reports these positions relative to the control, so they are mapped to the screen before
    // the menu opens. The HTML view has a signal of its own, whose position is passed on
    // unchanged.
    for (QWidget* control : std::initializer_list<QWidget*>{memHTMLSource, memPreviewPlain, wpPreview, wpLetterPages}) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this,
                [this, control](const QPoint& position) { ShowContextMenu(*control, control->mapToGlobal(position)); });
    }
    connect(webPreviewHTML, &HtmlControl::ContextMenuRequested, this,
            [this](const QPoint& position) { ShowContextMenu(*webPreviewHTML, position); });
    connect(webPreviewHTML, &HtmlControl::LinkHovered, this, [this](const QString& address) {
        // The tooltip is left as it is while a mouse button is held, so it does not change during
        // a drag or a selection.
        if (QApplication::mouseButtons() == Qt::NoButton)
            webPreviewHTML->setToolTip(address);
    });

    // Buttons
    btnShowAllLabels = new QPushButton("Show All Labels", this);
    btnShowAllLabels->setObjectName("btnShowAllLabels");
    btnShowAllLabels->setToolTip("Only a preview of your labels are being displayed.  Click to display all labels");
    btnShowAllLabels->setVisible(false);
    btnPrint = new QPushButton("&Print...", this);
    btnPrint->setObjectName("btnPrint");
    btnPrint->setToolTip("Print the message(s)");
    btnPrint->setVisible(false);
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setVisible(false);
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnShowAllLabels);
    buttons->addWidget(btnPrint);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblMessage);
    layout->addWidget(lblExcludedRecipient, 1);
    layout->addWidget(pgcBody, 1);
    layout->addLayout(buttons);
    resize(760, 600);

    connect(btnFirst, &QToolButton::clicked, this, &TdlgPreview::FirstRecipient);
    connect(btnPrior, &QToolButton::clicked, this, &TdlgPreview::PriorRecipient);
    connect(btnNext, &QToolButton::clicked, this, &TdlgPreview::NextRecipient);
    connect(btnLast, &QToolButton::clicked, this, &TdlgPreview::LastRecipient);
    connect(btnFind, &QToolButton::clicked, this, &TdlgPreview::FindRecipient);
    connect(btnExclude, &QToolButton::clicked, this, &TdlgPreview::ExcludeRecipient);
    connect(btnEditMember, &QToolButton::clicked, this, &TdlgPreview::EditMember);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The letters are not printed from here: the dialog closes with kPrintResult, and the caller
    // acts on it.
    connect(btnPrint, &QPushButton::clicked, this, [this] { done(kPrintResult); });
    connect(btnShowAllLabels, &QPushButton::clicked, this, [this] {
        // Exceptions must not leave a Qt slot, so one from the caller's function ends here. The
        // button disappears in either case, and a second click is not possible until
        // SetShowAllLabels shows it again.
        try {
            if (m_showAllLabels)
                m_showAllLabels(*wpPreview);
        } catch (const std::exception&) {
        }
        btnShowAllLabels->setVisible(false);
    });

    const QString base = TempFolder() + "~msg";
    m_folder = UniqueFolderName(base, "_");
    // If no folder can be made for this dialog, its file goes into the common temporary folder.
    // The destructor has to tell the two cases apart.
    if (!ForceFolder(m_folder))
        m_folder = TempFolder();
    // ShowHtml joins the file name directly to the folder, so the separator must already be there.
    if (!m_folder.endsWith('/'))
        m_folder += '/';
}

TdlgPreview::~TdlgPreview()
{
    if (!m_previewFile.isEmpty())
        QFile::remove(m_previewFile);
    // Only a folder made for this dialog is removed with its contents. The common temporary folder
    // holds files of others and has to stay.
    if (m_folder != TempFolder())
        QDir(m_folder).removeRecursively();
}

void TdlgPreview::SetupPreview(const PreviewSetup& setup)
{
    m_setup = setup;
    // The caller's letter is read from the setup only during this call and copied into m_letter.
    // Without its pointer, the kept setup cannot lead to a document that the caller has since
    // deleted.
    m_setup.Letter = nullptr;
    const bool letters = setup.Kind == RecipientType::Letter;
    const bool html = setup.Kind == RecipientType::Email && setup.Message.HTML;
    setWindowTitle(setup.Caption);
    for (QToolButton* button : {btnFirst, btnPrior, btnNext, btnLast, btnFind, btnExclude})
        button->setVisible(setup.Navigate);
    // With Confirm set the dialog asks a question, answered by OK or Cancel; otherwise it only
    // shows the message and offers Close.
    btnOK->setVisible(setup.Confirm);
    btnClose->setText(setup.Confirm ? "Cancel" : "Close");
    // A member is edited in the member window, which a program may not have.
    const RecipientChoice mode = m_chooser.GetRecipientMode();
    // A custom list offers no editing, a file edits its own row, and the remaining modes depend on
    // the member window.
    btnEditMember->setVisible(setup.Navigate && mode != RecipientChoice::CustomList &&
                              (mode == RecipientChoice::File || Instance<MainWindowDialogs>().ProvidesMemberEdit()));

    edtRecipient->setText(setup.RecipientText);
    edtSubject->setText(setup.Message.Subject);
    edtSubject->setToolTip(setup.Message.Subject);
    edtSender->setText(setup.SenderText);

    const auto show = [this](QWidget* page, bool visible) { pgcBody->setTabVisible(pgcBody->indexOf(page), visible); };
    show(tabPreview, html);
    show(tabHtmlSource, html);
    memRawHTML->setVisible(html);
    memRawPlain->setVisible(!html);
    show(tabPreviewWP, letters);
    show(tabPlain, !letters);
    btnPrint->setVisible(letters);
    // The tab that opens first is titled "Preview" for each kind. For HTML that title belongs to
    // the HTML tab, so the plain tab is named after its content. Setting the title each time also
    // undoes the one from an earlier setup.
    if (letters)
        pgcBody->setTabText(pgcBody->indexOf(tabPreviewWP), "Preview");
    else if (html)
        pgcBody->setTabText(pgcBody->indexOf(tabPlain), "Plain Text");
    else
        pgcBody->setTabText(pgcBody->indexOf(tabPlain), "Preview");
    pgcBody->setCurrentWidget(letters ? tabPreviewWP : html ? tabPreview : tabPlain);

    // An HTML message has two texts to merge, its body and the plain version derived from the
    // message. For the other kinds the body itself is the plain text, and memRawHTML is not shown.
    if (html) {
        memRawHTML->setPlainText(setup.Message.Body);
        memRawPlain->setPlainText(setup.Message.GetPlainText());
    } else {
        memRawPlain->setPlainText(setup.Message.Body);
    }
    // Dropped first so that a second setup cannot show the earlier letter. It stays null for
    // labels and messages, and ShowLetter and PrintPreview rely on that.
    m_letter.reset();
    if (letters && !setup.Labels) {
        // Letters are kept as RTF; a body of another kind is shown as HTML, which a plain text reads as too.
        m_letter = std::make_unique<LetterDocument>();
        // The caller's document comes first, then a body that reads as RTF. SetHtml takes over
        // both when the body does not look like RTF and when reading it as RTF fails.
        if (setup.Letter)
            m_letter->CopyFrom(*setup.Letter);
        else if (!LooksLikeRtf(setup.Message.Body) || !ReadRtf(setup.Message.Body, *m_letter))
            m_letter->SetHtml(setup.Message.Body);
        // Fills the pages already here, because ShowCurrentRecipient draws a letter again only
        // when Personalize is set.
        ShowLetter({});
    }
    // A letter shows on its pages; labels, which the caller lays out, and a letter's text for saving, in the text.
    wpLetterPages->setVisible(m_letter != nullptr);
    wpPreview->setVisible(m_letter == nullptr);
    lblSender->setVisible(!letters);
    edtSender->setVisible(!letters);
    lblSubject->setVisible(setup.Kind == RecipientType::Email);
    edtSubject->setVisible(setup.Kind == RecipientType::Email);
}

void TdlgPreview::SetShowAllLabels(bool visible, std::function<void(QTextEdit&)> showAll)
{
    // The function is kept until the button is clicked. Visibility is set on its own, so the click
    // handler still checks that there is a function to call.
    m_showAllLabels = std::move(showAll);
    btnShowAllLabels->setVisible(visible);
}

void TdlgPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    btnClose->setEnabled(true);
    // Navigation starts at the first recipient, while a preview without it leaves the chooser's
    // position alone. The move has to precede ShowCurrentRecipient, which shows whatever recipient
    // is current.
    if (m_setup.Navigate)
        m_chooser.FirstRecipient();
    ShowCurrentRecipient();
    // The current tab is kept if it is visible; otherwise the first visible one is chosen. With
    // tabs 0 and 1 hidden and tab 0 current, tab 2 opens.
    for (int page = 0; page < pgcBody->count(); ++page)
        if (pgcBody->isTabVisible(page) && page == pgcBody->currentIndex())
            return;
    for (int page = 0; page < pgcBody->count(); ++page)
        if (pgcBody->isTabVisible(page)) {
            pgcBody->setCurrentIndex(page);
            return;
        }
}

QString TdlgPreview::Personalized(const QString& text, bool html, const QStringList& values) const
{
    // The address comes from m_currentAddress, so that has to be set before this is called; the
    // other inputs come from the setup and from the values passed in. The html flag marks the text
    // as HTML and also selects the matching form of the signature.
    return ReplacePersonalizationFields({.Text = text,
                                         .IsHTML = html,
                                         .Recipient = TextToSmtpAddress(m_currentAddress),
                                         .CurrentYearText = m_setup.CurrentYearDateFormat,
                                         .DateFormat = m_setup.DateFormat,
                                         .Signature = GetSendingSignatureText(m_setup.Signature, html, true),
                                         .Sender = m_setup.SenderAddress,
                                         .Defaults = m_setup.Defaults,
                                         .Values = values,
                                         .Tokens = m_setup.Fields});
}

void TdlgPreview::ShowCurrentRecipient()
{
    const bool letters = m_setup.Kind == RecipientType::Letter;
    const bool html = m_setup.Kind == RecipientType::Email && m_setup.Message.HTML;
    const bool first = m_chooser.IsFirstRecipient();
    const bool last = m_chooser.IsLastRecipient();
    // A recipient that is both first and last switches all four buttons off.
    btnFirst->setEnabled(!first);
    btnPrior->setEnabled(!first);
    btnNext->setEnabled(!last);
    btnLast->setEnabled(!last);
    pgcBody->setTabVisible(pgcBody->indexOf(tabRaw), false);
    const auto hourglass = ShowHourglass();
    // Stays off unless the recipient turns out below not to be excluded already; without
    // navigation it is not switched on at all.
    btnExclude->setEnabled(false);

    const int count = m_chooser.GetRecipientCount();
    QStringList values;
    if (m_setup.Navigate) {
        RecipientDetails details;
        // Null pointers are passed when nothing is to be personalized, so no field values are
        // requested and the list stays empty.
        m_chooser.GetCurrentRecipientDetails(details, m_setup.Personalize ? &m_setup.Fields : nullptr,
                                             m_setup.Personalize ? &values : nullptr, true);
        // Set before the merging below, because Personalized takes the recipient from here.
        m_currentAddress = FormatAddressWithName(details.Address, details.Name);
        edtRecipient->setText(details.DisplayText);
        // The chooser's index starts at 0, so index 4 among 20 recipients reads "Message 5 of 20".
        const QString position = FormatThousands(m_chooser.CurrentIndex() + 1);
        lblMessage->setText(m_setup.Confirm ? QString("Confirm delivery of message to %1 recipients? (Displaying "
                                                      "message %2)")
                                                  .arg(FormatThousands(count), position)
                                            : QString("Message %1 of %2").arg(position, FormatThousands(count)));
        const bool excluded = details.Exclusion != ExclusionReason::NotExcluded;
        // The reason takes the place of the message, worded for printing or sending. The tabs are
        // still filled further down, only hidden.
        if (excluded) {
            lblExcludedRecipient->setText(
                QString("This message will not be %1!").arg(letters ? "printed" : "sent") + "\n\n" +
                ExclusionReasonText(details.Exclusion, details.Address, m_chooser.GetExcludeLastDays()));
        }
        lblExcludedRecipient->setVisible(excluded);
        pgcBody->setVisible(!excluded);
        btnExclude->setEnabled(!excluded);
    } else {
        lblMessage->setText(m_setup.Confirm
                                ? QString("Confirm delivery of message to %1 Recipients?").arg(FormatThousands(count))
                                : QString("Message to %1 Recipients").arg(FormatThousands(count)));
    }

    // Each pass starts from the unmerged texts. The subject is likewise taken from the setup and
    // not from its edit field, which may hold the previous recipient's values.
    QString plain = memRawPlain->toPlainText();
    QString source = memRawHTML->toPlainText();
    if (m_setup.Personalize) {
        if (letters) {
            ShowLetter(values);
        } else {
            edtSubject->setText(Personalized(m_setup.Message.Subject, false, values));
            plain = Personalized(plain, false, values);
            if (html)
                source = Personalized(source, true, values);
            // A sender text without fields keeps what SetupPreview put there. A merged one is
            // shown only if it contains a valid address; otherwise the fixed sender from the setup
            // is displayed, for instance when a field comes out empty.
            if (HasPersonalizationField(m_setup.SenderText)) {
                const QString sender = Personalized(m_setup.SenderText, false, values);
                const bool valid = TextToSmtpAddress(ExtractEmailAddress(sender)).IsValid();
                edtSender->setText(valid ? sender : m_setup.SenderAddress.GetDisplayText());
            }
        }
    }
    if (m_setup.Kind == RecipientType::Sms && !plain.isEmpty()) {
        // The length is taken after merging, since field values change it, and before the note is
        // added, so the note does not count itself. With a limit of 160, a text of 170 gets
        // "(WARNING! Characters: 170/160)", while one of exactly 160 gets no warning.
        const int length = static_cast<int>(plain.size());
        plain += QString(6, '\n') + QString("(%1Characters: %2/%3)")
                                        .arg(length > m_setup.SmsMaxLength ? "WARNING! " : "", FormatThousands(length),
                                             FormatThousands(m_setup.SmsMaxLength));
    }
    memPreviewPlain->setPlainText(plain);
    if (html) {
        memHTMLSource->setPlainText(source);
        ShowHtml(source);
    }
}

namespace {

/// The preview shows a letter as it prints: the fields' markers go, their text stays, no longer a field's.
void RemoveFieldMarkers(QTextDocument& document)
{
    // Positions are gathered first and changed afterwards, because an edit can split or join the
    // fragments being walked. Clearing a property moves no text, so these positions stay right
    // during the loop below.
    QList<std::pair<int, int>> fieldText;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(LetterFormat::MergeFieldName) &&
                it.fragment().charFormat().objectType() == 0)
                fieldText.append({it.fragment().position(), it.fragment().length()});
    for (const auto& [position, length] : fieldText) {
        QTextCursor run(&document);
        run.setPosition(position);
        run.setPosition(position + length, QTextCursor::KeepAnchor);
        // The run is a single fragment and so has one format throughout. Writing that format back
        // without the field name leaves font, colour and the rest as they were.
        QTextCharFormat format = run.charFormat();
        format.clearProperty(LetterFormat::MergeFieldName);
        run.setCharFormat(format);
    }
    QList<int> markers;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int type = fragment.charFormat().objectType();
            if (type != LetterFormat::FieldStartObject && type != LetterFormat::FieldEndObject)
                continue;
            // Neighbouring markers with equal formats can share a fragment, so each object
            // character is recorded by itself: three of them in a fragment at position 10 give 10,
            // 11 and 12.
            const QString text = fragment.text();
            for (int i = 0; i < text.size(); ++i)
                if (text[i] == QChar::ObjectReplacementCharacter)
                    markers.append(fragment.position() + i);
        }
    QTextCursor cursor(&document);
    // Deleting from the end keeps the earlier positions right. With markers at 4 and 9, removing
    // the one at 4 first would move the other to 8.
    for (auto it = markers.crbegin(); it != markers.crend(); ++it) {
        cursor.setPosition(*it);
        cursor.deleteChar();
    }
}

// Lets ShowLetter keep a header or footer that has pictures but no words. The search stops at the
// first picture.
bool HasPictures(const QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return true;
    return false;
}

/// The pictures of a part of the letter, given to the preview's document under their names.
void CopyPictures(const QTextDocument& from, QTextDocument& to)
{
    // Inserted text refers to its pictures by name and does not bring their data along, so the
    // target document needs a resource under the same name to draw them.
    for (QTextBlock block = from.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat format = it.fragment().charFormat(); format.isImageFormat()) {
                const QUrl name(format.toImageFormat().name());
                const QVariant picture = from.resource(QTextDocument::ImageResource, name);
                // Pictures stored as encoded bytes are decoded into an image, and other kinds are
                // passed on as they are. A name that the source cannot resolve is skipped.
                if (picture.isValid())
                    to.addResource(QTextDocument::ImageResource, name,
                                   picture.typeId() == QMetaType::QByteArray
                                       ? QVariant(QImage::fromData(picture.toByteArray()))
                                       : picture);
            }
}

}  // namespace

void TdlgPreview::ShowLetter(const QStringList& values)
{
    // Without a letter the text in wpPreview belongs to the caller, as with labels, and must not
    // be cleared here.
    if (!m_letter)
        return;
    // Merging and removing markers change the document, so both work on a copy. m_letter keeps its
    // fields for the next recipient.
    LetterDocument shown;
    shown.CopyFrom(*m_letter);
    QTextDocument& page = *wpPreview->document();
    page.clear();
    // A fragment's text may rely on the default font of the document it came from, so the
    // preview's document takes over the letter's.
    page.setDefaultFont(shown.Body().defaultFont());
    QTextCursor cursor(&page);
    // Header, body and footer, as each page prints them, with the pictures they show.
    for (QTextDocument* part : {&shown.Header(), &shown.Body(), &shown.Footer()}) {
        if (m_setup.Personalize)
            MergeDocument(*part, [&](const QString& field) { return Personalized(field, false, values); });
        // Comes after the merge, because once the markers and field names are gone nothing tells a
        // field from the text around it.
        RemoveFieldMarkers(*part);
        // A blank header or footer without pictures would only add an empty line and is left out.
        // The body always goes in, even when it is empty.
        if (part != &shown.Body() && part->toPlainText().trimmed().isEmpty() && !HasPictures(*part))
            continue;
        CopyPictures(*part, page);
        // A new block with cleared formats keeps a part from taking on the paragraph style of the
        // one before. The first part needs none, as a cleared document already has an empty block.
        if (!page.isEmpty())
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertFragment(QTextDocumentFragment(part));
    }
    // The pages get the merged copy with header, body and footer still apart, while wpPreview
    // holds the three in a row as text. Reformat follows because the content was replaced behind
    // the control.
    wpLetterPages->Letter().CopyFrom(shown);
    wpLetterPages->Reformat();
}

void TdlgPreview::ShowHtml(const QString& source)
{
    try {
        // The file of the recipient shown before is removed, so pages do not pile up while the
        // user steps through a long list.
        if (!m_previewFile.isEmpty())
            QFile::remove(m_previewFile);
        // The number lies between 0 and 9998, which gives names such as "~msg412.htm". The name is
        // remembered so that the next call or the destructor can remove the file.
        m_previewFile = m_folder + "~msg" + QString::number(QRandomGenerator::global()->bounded(9999)) + ".htm";
        // QSaveFile puts the finished file in place only on commit, so the view does not load a
        // half-written page. If opening, writing or committing fails, loading is skipped and the
        // error is shown.
        QSaveFile file(m_previewFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(source.toUtf8()) < 0 || !file.commit())
            throw EError("The preview file cannot be written: " + m_previewFile);
        webPreviewHTML->LoadFile(m_previewFile);
    } catch (const std::exception& error) {
        ShowError("Error encountered previewing message: " + ErrorText(error));
    }
}

void TdlgPreview::FirstRecipient()
{
    m_chooser.FirstRecipient();
    ShowCurrentRecipient();
}

void TdlgPreview::PriorRecipient()
{
    m_chooser.PriorRecipient();
    ShowCurrentRecipient();
}

void TdlgPreview::NextRecipient()
{
    m_chooser.NextRecipient();
    ShowCurrentRecipient();
}

void TdlgPreview::LastRecipient()
{
    m_chooser.LastRecipient();
    ShowCurrentRecipient();
}

void TdlgPreview::FindRecipient()
{
    const std::optional<QString> text =
        PromptForText({.Caption = "Find Recipient", .Label = "Specify an email or name to locate"});
    // Cancel gives no text at all; like an empty entry, it leaves the current recipient in place.
    if (!text || text->isEmpty())
        return;
    m_chooser.FindRecipient(*text);
    ShowCurrentRecipient();
}

void TdlgPreview::ExcludeRecipient()
{
    QStringList exclusions = m_chooser.ExclusionList();
    // Only the bare address goes on the list, in lower case. The recipient is then read again,
    // with the new list handed to the chooser.
    exclusions << ExtractEmailAddress(edtRecipient->text()).toLower();
    m_chooser.SetExclusionList(exclusions);
    ShowCurrentRecipient();
}

void TdlgPreview::EditMember()
{
    // A file's rows are edited through the file itself. Elsewhere only members can be edited, so
    // the details are fetched first to find out whether the recipient is one.
    if (m_chooser.GetRecipientMode() == RecipientChoice::File) {
        if (m_chooser.File)
            m_chooser.File->EditCurrentRow();
    } else {
        RecipientDetails details;
        m_chooser.GetCurrentRecipientDetails(details);
        if (details.IsMember)
            ShowMemberEditDialog(0, true, false);
    }
    // Drawn again in each case, since an edit may have changed the address or the values merged
    // into the message.
    ShowCurrentRecipient();
}

bool TdlgPreview::ContentHasFocus() const
{
    // The focus may be on a widget inside one of these controls, so their descendants count too.
    // With no focused widget the answer is false.
    const QWidget* focus = QApplication::focusWidget();
    for (const QWidget* control :
         std::initializer_list<const QWidget*>{webPreviewHTML, memHTMLSource, memPreviewPlain, wpPreview, wpLetterPages,
                                               memRawPlain, memRawHTML, lbxStatistics})
        if (focus && (focus == control || control->isAncestorOf(focus)))
            return true;
    return false;
}

void TdlgPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Find)) {
        FindRecipient();
        return;
    }
    // In the texts and pages these keys scroll or move the cursor, so they change the recipient
    // only while the focus is elsewhere. Keys not handled here go to QDialog, which closes on
    // Escape.
    if (m_setup.Navigate && !ContentHasFocus()) {
        switch (event->key()) {
        case Qt::Key_PageUp: PriorRecipient(); return;
        case Qt::Key_PageDown: NextRecipient(); return;
        case Qt::Key_End: LastRecipient(); return;
        case Qt::Key_Home: FirstRecipient(); return;
        default: break;
        }
    }
    QDialog::keyPressEvent(event);
}

void TdlgPreview::ShowContextMenu(QWidget& control, const QPoint& position)
{
    // exec returns only after the menu has closed, so the menu can live on the stack, and a chosen
    // command has run by then.
    QMenu menu(&control);
    menu.addAction("Print...", this, &TdlgPreview::PrintPreview);
    menu.addAction("Save to File...", this, &TdlgPreview::SavePreview);
    menu.exec(position);
}

void TdlgPreview::PrintPreview()
{
    try {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The open tab decides what is printed: the HTML view prints itself, a letter prints by
        // its pages, labels print as their text document, and the remaining tabs print the plain
        // text.
        QWidget* page = pgcBody->currentWidget();
        if (page == tabPreview) {
            webPreviewHTML->Print(printer);
        } else if (page == tabPreviewWP && m_letter) {
            // The letter's pages as they print from the editor.
            SetLetterPageLayout(printer, wpLetterPages->Letter().Page);
            // The painter opens the print job with the layout the printer has at that moment, so
            // the letter's page layout is set before it.
            QPainter painter(&printer);
            bool firstPage = true;
            PrintLetterPages(wpLetterPages->Letter(), printer, painter, firstPage);
        } else if (page == tabPreviewWP) {
            wpPreview->document()->print(&printer);
        } else {
            printer.setDocName("Preview");
            QTextDocument document(memPreviewPlain->toPlainText());
            document.setPlainText(memPreviewPlain->toPlainText());
            document.print(&printer);
        }
    } catch (const std::exception&) {
        ShowError("An error was encountered printing your preview.");
    }
}

void TdlgPreview::SavePreview()
{
    try {
        QWidget* page = pgcBody->currentWidget();
        // Both HTML tabs show the same merged source, so both are saved through the HTML view.
        if (page == tabPreview || page == tabHtmlSource) {
            const QString file =
                PromptForSaveFile({.Title = "Save Preview to File", .Filter = "HTML File (*.html)|*.html"});
            // A cancelled prompt returns an empty name and is no error. Only a failed save throws,
            // which leads to the message at the end.
            if (!file.isEmpty() && !webPreviewHTML->SaveToFile(file))
                throw EError("HTML Save Error");
            return;
        }
        if (page == tabPreviewWP) {
            int filter = 0;
            const QString file = PromptForSaveFile(
                {.Title = "Save Preview to File",
                 .Filter = "Rich Text File (*.rtf)|*.rtf|HTML File (*.html)|*.html|Text File (*.txt)|*.txt",
                 .ChosenFilter = &filter});
            if (file.isEmpty())
                return;
            QSaveFile out(file);
            const bool text = filter == 3 || file.endsWith(".txt", Qt::CaseInsensitive);
            if (!out.open(QIODevice::WriteOnly) ||
                out.write((text ? wpPreview->toPlainText() : wpPreview->toHtml()).toUtf8()) < 0 || !out.commit())
                throw EError("The preview cannot be written");
            return;
        }
        const QString file = PromptForSaveFile({.Title = "Save Preview to File", .Filter = "Text File (*.txt)|*.txt"});
        if (file.isEmpty())
            return;
        // The chosen file is replaced only on commit, so a failed write leaves an existing file
        // with its old content.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(memPreviewPlain->toPlainText().toUtf8()) < 0 || !out.commit())
            throw EError("The preview cannot be written");
    } catch (const std::exception&) {
        ShowError("An error was encountered saving your preview.");
    }
}
