/*
 * Runs a modal wizard that turns the choices on its pages into the HTML of a web form, with a live
 * preview beside them. The controls hold the state: SetSettings fills them, and Settings reads
 * them back for the preview, the output and the file of last used settings. Edits restart a timer
 * whose timeout builds the preview, while m_loading holds that back as code fills the controls.
 * The form type decides which pages Next and Previous visit, and GoTo prepares a page before it is
 * shown. The first show loads the last settings and closing saves them, also after Cancel.
 */
#include "ui/incoming/web_form_wizard.h"

#include "foundation/clipboard.h"
#include "foundation/debug_log.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/shell.h"
#include "incoming/web_form_wizard_settings.h"
#include "members/group_information.h"
#include "members/request_checks.h"
#include "platform/folders.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/help_viewer.h"
#include "ui/controls/icons.h"
#include "ui/editor/html_control.h"
#include "ui/incoming/web_form_wizard_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The size until the stored one is loaded, and the fallback when either stored dimension is not
// positive.
constexpr int kDesignedWidth = 1000;
constexpr int kDesignedHeight = 560;
constexpr char kHelpTopic[] = "Web_Form_Wizard.htm";
constexpr char kPreviewFile[] = "~qvnwebform.html";

// The list items are the store for the other fields: these roles hold each field's data, and the
// tick is the item's check state. The visible text is derived from them by ShowFieldText and is
// not read back.
enum FieldRole { FieldNumberRole = Qt::UserRole, InputNameRole, DisplayTextRole };

// Indexed by the page number, so the order must be the order in which the constructor adds the
// pages to pgcPages.
const char* const kPageHeadings[TdlgWebFormWizard::kPageCount] = {
    "Web Form Creation Wizard", "Web Form Fields", "Other Web Form Fields", "Styling", "Technical Details", "Finish"};

// The letter after "&" in the text moves the focus to the control, which a plain label beside it
// would not do.
QLabel* Buddy(const QString& text, QWidget* control, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(control);
    return label;
}

// Reads back what FillOtherFields stored in an item. The two must use the same roles, or fields
// would lose data between loading and saving.
THTMLFormField FieldOf(const QListWidgetItem& item)
{
    return {item.data(FieldNumberRole).toInt(), item.data(InputNameRole).toString(),
            item.data(DisplayTextRole).toString(), item.checkState() == Qt::Checked};
}

}  // namespace

QString WebFormWizardSettingsFile()
{
    return GetSettingsFilePath(kWebFormWizardFile);
}

// Builds all the pages at once, so that every method may use the controls of every page whichever
// one is shown. The last used settings are not loaded here but at the first show.
TdlgWebFormWizard::TdlgWebFormWizard(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel(this)), pgcPages(new QStackedWidget(this)),
      webPreview(new HtmlControl(this)), btnOpenPreview(new QToolButton(this)), btnHelp(new QPushButton("&Help", this)),
      btnPrevious(new QPushButton("< &Previous", this)), btnNext(new QPushButton("&Next >", this)),
      btnCancel(new QPushButton("Cancel", this)), tmrPreview(new QTimer(this))
{
    setObjectName("dlgWebFormWizard");
    setWindowTitle("Setup Wizard");
    setSizeGripEnabled(true);
    // Taken once: the preview, the finished HTML and the saved files of this dialog are all built
    // from this same copy.
    m_sources = CurrentWebFormSources();

    lblHeading->setObjectName("lblHeading");
    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    lblHeading->setFont(headingFont);
    pgcPages->setObjectName("pgcPages");
    // The order of these calls gives the pages their indexes. GoTo uses a Page value as the index
    // and CurrentPage casts the index back, so a page added elsewhere in the row needs the same
    // place in the enum and in kPageHeadings.
    pgcPages->addWidget(MakeFormTypePage());
    pgcPages->addWidget(MakeKeyFieldsPage());
    pgcPages->addWidget(MakeOtherFieldsPage());
    pgcPages->addWidget(MakeStylingPage());
    pgcPages->addWidget(MakeCgiDetailsPage());
    pgcPages->addWidget(MakeFinishPage());

    webPreview->setObjectName("webPreview");
    webPreview->SetReadOnly(true);
    webPreview->SetResourcePolicy(HtmlResourcePolicy::LocalFiles);
    webPreview->setMinimumSize(280, 240);
    btnOpenPreview->setObjectName("btnOpenPreview");
    btnOpenPreview->setText("Open in &Browser");
    btnOpenPreview->setToolTip("Shows the page in your web browser");
    btnOpenPreview->setIcon(PictureIcon(WebFormTypes()[0].ImageIndex));
    btnOpenPreview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* previewBox = new QGroupBox("Preview", this);
    previewBox->setObjectName("grpPreview");
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(webPreview, 1);
    previewLayout->addWidget(btnOpenPreview, 0, Qt::AlignRight);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(lblHeading);
    leftLayout->addWidget(pgcPages, 1);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("splPreview");
    // Neither the pages nor the preview can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(left);
    splitter->addWidget(previewBox);
    // Extra width is shared 9 to 11, so of 200 more pixels the pages get about 90 and the preview
    // about 110.
    splitter->setStretchFactor(0, 9);
    splitter->setStretchFactor(1, 11);

    btnHelp->setObjectName("btnHelp");
    btnPrevious->setObjectName("btnPrevious");
    btnNext->setObjectName("btnNext");
    btnNext->setDefault(true);
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(7);
    buttons->addStretch(1);
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    tmrPreview->setObjectName("tmrPreview");
    // Single shot, so one series of edits gives one build; the next edit starts the timer again.
    tmrPreview->setSingleShot(true);
    connect(tmrPreview, &QTimer::timeout, this, &TdlgWebFormWizard::BuildPreview);
    connect(btnOpenPreview, &QToolButton::clicked, this, &TdlgWebFormWizard::OpenPreviewInBrowser);
    connect(btnNext, &QPushButton::clicked, this, &TdlgWebFormWizard::Next);
    connect(btnPrevious, &QPushButton::clicked, this, &TdlgWebFormWizard::Previous);
    // reject ends in done, so Cancel, Close and Escape all store the settings on the way out.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelp({}); });

    // The group keys reach the group picker from anywhere in its page.
    m_groupKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    // Off until GoTo shows the key fields page. A shortcut of the whole dialog would otherwise
    // take Ctrl+A away from the text boxes on the other pages, where it selects the text.
    m_groupKeys->setEnabled(false);
    connect(m_groupKeys, &QShortcut::activated, this, [this] {
        if (cmbGroup->isEnabled())
            cmbGroup->SelectAll(true);
    });

    // Needs cmbStyle, so it must come after MakeStylingPage. It must also come before SetSettings,
    // which looks the stored style up in this list.
    LoadStyles();
    resize(kDesignedWidth, kDesignedHeight);
    // No form type is selected yet, so Type answers QuickSubscribe and the title first counts the
    // steps of that type. SetSettings corrects it.
    GoTo(FormTypePage);
}

TdlgWebFormWizard::~TdlgWebFormWizard() = default;

QWidget* TdlgWebFormWizard::MakeFormTypePage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabFormType");
    lstFormType = new QListWidget(page);
    lstFormType->setObjectName("lstFormType");
    // The rows follow WebFormTypes without sorting, because Type casts the row number to the form
    // type.
    for (const WebFormTypeInfo& type : WebFormTypes())
        lstFormType->addItem(new QListWidgetItem(PictureIcon(type.ImageIndex), type.Title));
    lblDescription = new QLabel(page);
    lblDescription->setObjectName("lblDescription");
    lblDescription->setWordWrap(true);
    lblDescription->setFrameShape(QFrame::StyledPanel);
    lblDescription->setMargin(6);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for three lines plus the margin of 6 above and below: with a line spacing of 16 that is
    // 48 + 12 = 60 pixels. The page then keeps its layout when a shorter description follows a
    // longer one.
    lblDescription->setMinimumHeight(lblDescription->fontMetrics().lineSpacing() * 3 + 12);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Buddy("Choose the &kind of form to create:", lstFormType, "lblFormType", page));
    layout->addWidget(lstFormType, 1);
    layout->addWidget(lblDescription);
    layout->addWidget(MakeFaqLink(page, "lblFaqStart"));
    // The description follows every change of row, but TypeChosen waits for a choice by the user:
    // it puts the type's default heading in the heading box, which is not wanted while stored
    // settings are being filled in.
    connect(lstFormType, &QListWidget::currentRowChanged, this, [this] {
        lblDescription->setText(WebFormTypeDescription(int(Type())));
        if (!m_loading)
            TypeChosen();
    });
    return page;
}

QWidget* TdlgWebFormWizard::MakeKeyFieldsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabKeyFields");
    grpGroup = new QGroupBox("Group", page);
    grpGroup->setObjectName("grpGroup");
    // This choice stands for WebFormGroupMode::Fixed: the form does not ask, and the group comes
    // from the combo box below the button.
    rbNoGroup = new QRadioButton("&Don't ask for a group", grpGroup);
    rbNoGroup->setObjectName("rbNoGroup");
    rbOneGroup = new QRadioButton("Ask for &one group (a drop-down list)", grpGroup);
    rbOneGroup->setObjectName("rbOneGroup");
    rbSeveralGroups = new QRadioButton("Ask for &several groups (a list)", grpGroup);
    rbSeveralGroups->setObjectName("rbSeveralGroups");
    cmbGroup = new TVtjvCheckTreeViewComboBox(grpGroup);
    cmbGroup->setObjectName("cmbGroup");
    cmbGroup->setMinimumWidth(200);
    lblGroup = Buddy("&Group:", cmbGroup, "lblGroup", grpGroup);
    auto* fixed = new QHBoxLayout;
    fixed->setContentsMargins(20, 0, 0, 0);
    fixed->addWidget(lblGroup);
    fixed->addWidget(cmbGroup, 1);
    auto* groupLayout = new QVBoxLayout(grpGroup);
    groupLayout->addWidget(rbNoGroup);
    groupLayout->addLayout(fixed);
    groupLayout->addWidget(rbOneGroup);
    groupLayout->addWidget(rbSeveralGroups);

    grpName = new QGroupBox("Name", page);
    grpName->setObjectName("grpName");
    rbNoName = new QRadioButton("Don't ask for a &name", grpName);
    rbNoName->setObjectName("rbNoName");
    rbFirstAndLast = new QRadioButton("Ask for &first and last name", grpName);
    rbFirstAndLast->setObjectName("rbFirstAndLast");
    rbFullName = new QRadioButton("Ask for the f&ull name", grpName);
    rbFullName->setObjectName("rbFullName");
    auto* nameLayout = new QVBoxLayout(grpName);
    nameLayout->addWidget(rbNoName);
    nameLayout->addWidget(rbFirstAndLast);
    nameLayout->addWidget(rbFullName);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grpGroup);
    layout->addWidget(grpName);
    layout->addStretch(1);
    // Buttons exclude each other within their own group box, so the group and name choices are
    // independent. One click toggles two buttons, the old one off and the new one on; skipping the
    // "off" signal makes the handler run once for each change.
    for (QRadioButton* button : {rbNoGroup, rbOneGroup, rbSeveralGroups, rbNoName, rbFirstAndLast, rbFullName})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (!on)
                return;
            UpdateKeyFieldControls();
            RestartPreview(kQuickPreviewMs);
        });
    connect(cmbGroup, &TVtjvCheckTreeViewComboBox::Changed, this, [this] { RestartPreview(kQuickPreviewMs); });
    // The tooltip is set anew for the item under the mouse, and emptied where there is none, so
    // that the text of the last group does not linger over blank space.
    connect(cmbGroup, &TVtjvCheckTreeViewComboBox::TreeViewMouseMove, this, [this](const QPoint& position) {
        TVtjvCheckTreeView& tree = *cmbGroup->Tree();
        const QTreeWidgetItem* item = tree.itemAt(position);
        tree.setToolTip(item ? GetGroupDisplayText(item->text(0)) : QString());
    });
    return page;
}

QWidget* TdlgWebFormWizard::MakeOtherFieldsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabOtherFields");
    lstFields = new QListWidget(page);
    lstFields->setObjectName("lstFields");
    btnMoveUp = new QPushButton("Move &Up", page);
    btnMoveUp->setObjectName("btnMoveUp");
    btnMoveDown = new QPushButton("Move &Down", page);
    btnMoveDown->setObjectName("btnMoveDown");
    btnRename = new QPushButton("&Rename...", page);
    btnRename->setObjectName("btnRename");
    btnSelectAll = new QPushButton("Select &All", page);
    btnSelectAll->setObjectName("btnSelectAll");
    btnDeselectAll = new QPushButton("D&eselect All", page);
    btnDeselectAll->setObjectName("btnDeselectAll");
    auto* side = new QVBoxLayout;
    for (QPushButton* button : {btnMoveUp, btnMoveDown, btnRename})
        side->addWidget(button);
    side->addSpacing(12);
    side->addWidget(btnSelectAll);
    side->addWidget(btnDeselectAll);
    side->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(lstFields, 1);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Buddy("&Fields to show on the form, in their order:", lstFields, "lblFields", page));
    layout->addLayout(row, 1);

    connect(lstFields, &QListWidget::currentRowChanged, this, &TdlgWebFormWizard::UpdateFieldButtons);
    // itemChanged is raised by a tick of the user but also by setData, setText and setCheckState.
    // Code that changes items therefore sets m_loading first and asks for the preview itself, if
    // it wants one.
    connect(lstFields, &QListWidget::itemChanged, this, [this] {
        if (!m_loading)
            RestartPreview(kSlowPreviewMs);
    });
    connect(lstFields, &QListWidget::itemDoubleClicked, this, &TdlgWebFormWizard::RenameField);
    // The argument is the distance in rows: -1 is one up, 1 is one down.
    connect(btnMoveUp, &QPushButton::clicked, this, [this] { MoveField(-1); });
    connect(btnMoveDown, &QPushButton::clicked, this, [this] { MoveField(1); });
    connect(btnRename, &QPushButton::clicked, this, &TdlgWebFormWizard::RenameField);
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { TickAllFields(true); });
    connect(btnDeselectAll, &QPushButton::clicked, this, [this] { TickAllFields(false); });
    return page;
}

QWidget* TdlgWebFormWizard::MakeStylingPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabStyling");
    cmbStyle = new QComboBox(page);
    cmbStyle->setObjectName("cmbStyle");
    edtHeading = new QLineEdit(page);
    edtHeading->setObjectName("edtHeading");
    auto* grid = new QGridLayout(page);
    grid->addWidget(Buddy("&Style:", cmbStyle, "lblStyle", page), 0, 0);
    grid->addWidget(cmbStyle, 0, 1);
    grid->addWidget(Buddy("&Heading:", edtHeading, "lblHeadingText", page), 1, 0);
    grid->addWidget(edtHeading, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    connect(cmbStyle, &QComboBox::currentIndexChanged, this, [this] { RestartPreview(kQuickPreviewMs); });
    // textEdited reports typing only, not setText, so filling the heading from code does not start
    // the preview here; TypeChosen does that itself.
    connect(edtHeading, &QLineEdit::textEdited, this, [this] { RestartPreview(kSlowPreviewMs); });
    return page;
}

QWidget* TdlgWebFormWizard::MakeCgiDetailsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabCgiDetails");
    edtFormMail = new QLineEdit(page);
    edtFormMail->setObjectName("edtFormMail");
    memHiddenFields = new QPlainTextEdit(page);
    memHiddenFields->setObjectName("memHiddenFields");
    // Tab moves on to the next control instead of putting a tab character into a hidden field.
    memHiddenFields->setTabChangesFocus(true);
    memHiddenFields->setLineWrapMode(QPlainTextEdit::NoWrap);
    edtDestEmail = new QLineEdit(page);
    edtDestEmail->setObjectName("edtDestEmail");
    lblDestEmail = Buddy("&Destination address (%EMAIL%):", edtDestEmail, "lblDestEmail", page);
    edtSubject = new QLineEdit(page);
    edtSubject->setObjectName("edtSubject");
    lblSubject = Buddy("S&ubject (%SUBJECT%):", edtSubject, "lblSubject", page);
    auto* hint = new QLabel("One hidden field a line: its name, \"=\" and its value.", page);
    hint->setObjectName("lblHiddenHint");
    hint->setWordWrap(true);
    auto* grid = new QGridLayout(page);
    grid->addWidget(Buddy("Form-mail &script:", edtFormMail, "lblFormMail", page), 0, 0);
    grid->addWidget(edtFormMail, 0, 1);
    grid->addWidget(Buddy("H&idden fields:", memHiddenFields, "lblHiddenFields", page), 1, 0, Qt::AlignTop);
    grid->addWidget(memHiddenFields, 1, 1);
    grid->addWidget(hint, 2, 1);
    grid->addWidget(lblDestEmail, 3, 0);
    grid->addWidget(edtDestEmail, 3, 1);
    grid->addWidget(lblSubject, 4, 0);
    grid->addWidget(edtSubject, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    // The address and subject boxes depend on the placeholders in this text, so they are switched
    // at every change of it.
    connect(memHiddenFields, &QPlainTextEdit::textChanged, this, &TdlgWebFormWizard::UpdateCgiControls);
    return page;
}

QWidget* TdlgWebFormWizard::MakeFinishPage()
{
    auto* page = new QWidget(this);
    page->setObjectName("tabFinish");
    memOutput = new QPlainTextEdit(page);
    memOutput->setObjectName("memOutput");
    // Only shows the result. GoTo fills it when the page is entered, and the Copy and Save buttons
    // build the HTML again instead of reading it from here.
    memOutput->setReadOnly(true);
    memOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnCopy = new QPushButton("&Copy HTML to Clipboard", page);
    btnCopy->setObjectName("btnCopy");
    btnSave = new QPushButton("&Save HTML to File...", page);
    btnSave->setObjectName("btnSave");
    auto* row = new QHBoxLayout;
    row->addWidget(btnCopy);
    row->addWidget(btnSave);
    row->addStretch(1);
    auto* intro =
        new QLabel("Your form is ready. Paste it into a page of your web site, or save it as a page of its own.", page);
    intro->setObjectName("lblFinish");
    intro->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(intro);
    layout->addWidget(memOutput, 1);
    layout->addLayout(row);
    layout->addWidget(MakeFaqLink(page, "lblFaqFinish"));
    connect(btnCopy, &QPushButton::clicked, this, &TdlgWebFormWizard::CopyToClipboard);
    connect(btnSave, &QPushButton::clicked, this, &TdlgWebFormWizard::SaveToFile);
    return page;
}

// Used on the first and the last page. The href makes the text a link, but the handler does not
// look at it and passes the anchor "FAQ" itself.
QLabel* TdlgWebFormWizard::MakeFaqLink(QWidget* parent, const char* name)
{
    auto* link = new QLabel("<a href=\"#FAQ\">Web Form Creation FAQ</a>", parent);
    link->setObjectName(name);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [this] { ShowHelp("FAQ"); });
    return link;
}

// An error is shown but does not stop the wizard; the combo box then gets whatever names were
// returned, possibly none.
void TdlgWebFormWizard::LoadStyles()
{
    QStringList names;
    if (!WebFormStyleNames(names))
        ShowError("Unable to load your styles list.  Reinstall Quorvane");
    cmbStyle->addItems(names);
}

// Settings in and out

WebFormType TdlgWebFormWizard::Type() const
{
    // The row number is the form type. With no row selected the answer is QuickSubscribe, so
    // callers always get a valid type and may index WebFormTypes with it.
    const int row = lstFormType->currentRow();
    return row >= 0 && row < kWebFormTypeCount ? WebFormType(row) : WebFormType::QuickSubscribe;
}

// The one place where the controls become settings. The preview, the output and the stored file
// all use it, so a new control must be read here and filled in SetSettings.
WebFormWizardSettings TdlgWebFormWizard::Settings() const
{
    WebFormWizardSettings settings;
    // The real size counts only while the dialog is visible. Before that the stored size is passed
    // on, so reading the settings early does not overwrite it with the size given in the
    // constructor.
    const QSize size = isVisible() ? this->size() : m_storedSize;
    settings.FormWidth = size.width();
    settings.FormHeight = size.height();
    settings.FormType = Type();
    settings.Group = cmbGroup->Text().trimmed();
    // Anything but the two asking choices is Fixed, so there is a valid mode even if no button is
    // checked. The name mode below works the same way, with None.
    settings.GroupMode = rbSeveralGroups->isChecked() ? WebFormGroupMode::SeveralGroups
                         : rbOneGroup->isChecked()    ? WebFormGroupMode::OneGroup
                                                      : WebFormGroupMode::Fixed;
    settings.NameMode = rbFullName->isChecked()       ? WebFormNameMode::FullName
                        : rbFirstAndLast->isChecked() ? WebFormNameMode::FirstAndLast
                                                      : WebFormNameMode::None;
    for (int row = 0; row < lstFields->count(); ++row)
        settings.OtherFields.append(FieldOf(*lstFields->item(row)));
    settings.Style = cmbStyle->currentText();
    settings.Heading = edtHeading->text();
    settings.FormMail = edtFormMail->text().trimmed();
    // Only the lines of the box may remain. Blank lines are dropped and the others trimmed, so
    // "a=1", an empty line and " b=2 " give the two entries "a=1" and "b=2".
    settings.HiddenFields.clear();
    for (const QString& line : memHiddenFields->toPlainText().split(u'\n'))
        if (!line.trimmed().isEmpty())
            settings.HiddenFields.append(line.trimmed());
    settings.DestEmail = edtDestEmail->text().trimmed();
    settings.Subject = edtSubject->text();
    settings.Filename = m_filename;
    return settings;
}

// Fills all the controls from the settings, the reverse of Settings. m_loading is set meanwhile,
// so the signals of the controls neither start the preview nor apply the defaults of the form
// type; a caller who wants a preview must ask for it afterwards.
void TdlgWebFormWizard::SetSettings(const WebFormWizardSettings& settings)
{
    m_loading = true;
    // Both dimensions must be positive: 1200 by 0 gives the designed 1000 by 560, not a mixture.
    m_storedSize = settings.FormWidth > 0 && settings.FormHeight > 0 ? QSize(settings.FormWidth, settings.FormHeight)
                                                                     : QSize(kDesignedWidth, kDesignedHeight);
    lstFormType->setCurrentRow(int(settings.FormType));
    // Set directly as well, because currentRowChanged stays silent when the row is already the
    // current one.
    lblDescription->setText(WebFormTypeDescription(int(settings.FormType)));
    cmbGroup->SetTextSilently(settings.Group);
    (settings.GroupMode == WebFormGroupMode::SeveralGroups ? rbSeveralGroups
     : settings.GroupMode == WebFormGroupMode::OneGroup    ? rbOneGroup
                                                           : rbNoGroup)
        ->setChecked(true);
    (settings.NameMode == WebFormNameMode::FullName       ? rbFullName
     : settings.NameMode == WebFormNameMode::FirstAndLast ? rbFirstAndLast
                                                          : rbNoName)
        ->setChecked(true);
    FillOtherFields(settings.OtherFields);
    // Upper and lower case are treated alike. A style that is no longer in the list falls back to
    // "Default"; if that is missing too, the index is -1 and no style is selected.
    const int style = cmbStyle->findText(settings.Style, Qt::MatchFixedString);
    cmbStyle->setCurrentIndex(style >= 0 ? style : cmbStyle->findText("Default", Qt::MatchFixedString));
    edtHeading->setText(settings.Heading);
    edtFormMail->setText(settings.FormMail);
    memHiddenFields->setPlainText(settings.HiddenFields.join(u'\n'));
    edtDestEmail->setText(settings.DestEmail);
    edtSubject->setText(settings.Subject);
    m_filename = settings.Filename;
    m_loading = false;
    // These run last because they depend on the final type, radio buttons and hidden fields, and
    // the number of steps in the title depends on the type.
    UpdateKeyFieldControls();
    UpdateCgiControls();
    UpdateButtons();
}

void TdlgWebFormWizard::LoadLastSettings()
{
    // The settings start as the defaults and are handed to the loader to be filled. After an error
    // the dialog is still set from what they hold, so the wizard stays usable.
    WebFormWizardSettings settings = DefaultWebFormWizardSettings();
    QString error;
    if (!LoadWebFormWizardSettings(WebFormWizardSettingsFile(), settings, error))
        ShowError("An error was encountered loading your last used settings: " + error);
    SetSettings(settings);
}

void TdlgWebFormWizard::SaveLastSettings()
{
    QString error;
    if (!SaveWebFormWizardSettings(WebFormWizardSettingsFile(), Settings(), error))
        ShowError("An error was encountered loading your last used settings: " + error);
}

void TdlgWebFormWizard::showEvent(QShowEvent* event)
{
    // Only the first show loads. Showing the dialog again after hiding it must not replace what
    // the user has entered since.
    if (!m_shownBefore) {
        m_shownBefore = true;
        LoadLastSettings();
        resize(m_storedSize);
        if (const QScreen* screen = this->screen()) {
            // Centres the window in the part of the screen left free by task bars. On a free area
            // of 1920 by 1040 at 0,0 a window of 1000 by 560 goes to 460,240.
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        RestartPreview(kQuickPreviewMs);
    }
    QDialog::showEvent(event);
}

// Every way of closing passes here. The timer is stopped so that no preview is built for a closed
// dialog, and the settings are saved before QDialog::done, which hides the dialog: after that,
// Settings would return the stored size instead of the one the user chose.
void TdlgWebFormWizard::done(int result)
{
    tmrPreview->stop();
    SaveLastSettings();
    QDialog::done(result);
}

// Pages and navigation

QList<TdlgWebFormWizard::Page> TdlgWebFormWizard::ShownPages() const
{
    // The route depends on the type and is worked out at each call, so a new choice on the first
    // page takes effect at once. FullSubscribe has all six pages, QuickSubscribe five because it
    // skips the other fields, and UpdateEmailAddress four because it skips the key fields too.
    const WebFormType type = Type();
    QList<Page> pages{FormTypePage};
    if (type != WebFormType::UpdateEmailAddress && type != WebFormType::SubscriptionInformation)
        pages.append(KeyFieldsPage);
    if (type == WebFormType::FullSubscribe || type == WebFormType::UpdateDetails)
        pages.append(OtherFieldsPage);
    pages.append({StylingPage, CgiDetailsPage, FinishPage});
    return pages;
}

TdlgWebFormWizard::Page TdlgWebFormWizard::CurrentPage() const
{
    return Page(pgcPages->currentIndex());
}

// The single way to change pages, forwards and backwards. Going through pgcPages directly would
// leave the group picker, the output, the shortcut and the buttons as they were for the page
// before.
void TdlgWebFormWizard::GoTo(Page page)
{
    if (page == KeyFieldsPage)
        EnterKeyFields();
    // Built on entry, so it contains every change made on the earlier pages, also after going back
    // and forth.
    if (page == FinishPage)
        memOutput->setPlainText(BuildWebFormHTML(Settings(), m_sources, {}));
    pgcPages->setCurrentIndex(page);
    m_groupKeys->setEnabled(page == KeyFieldsPage);
    UpdateButtons();
}

// Counts the steps along the route of the current type, not the page indexes: CgiDetailsPage has
// index 4, but for QuickSubscribe it is "Step 4 of 5". Must be called whenever the page or the
// type changes.
void TdlgWebFormWizard::UpdateButtons()
{
    const QList<Page> pages = ShownPages();
    const int step = int(pages.indexOf(CurrentPage()));
    setWindowTitle(QString("Web Form Creation Wizard (Step %1 of %2)").arg(step + 1).arg(pages.size()));
    lblHeading->setText(kPageHeadings[CurrentPage()]);
    btnPrevious->setEnabled(step > 0);
    // Nothing follows the last page, so Next is switched off and Enter closes the wizard instead.
    const bool last = CurrentPage() == FinishPage;
    btnNext->setEnabled(!last);
    btnCancel->setText(last ? "Close" : "Cancel");
    (last ? btnCancel : btnNext)->setDefault(true);
}

void TdlgWebFormWizard::Next()
{
    // A page that fails its check stays open. Previous makes no such check, so the user can go
    // back from a page that is not complete.
    if (!CheckPage())
        return;
    const QList<Page> pages = ShownPages();
    const qsizetype step = pages.indexOf(CurrentPage());
    if (step >= 0 && step + 1 < pages.size())
        GoTo(pages[step + 1]);
}

void TdlgWebFormWizard::Previous()
{
    const QList<Page> pages = ShownPages();
    const qsizetype step = pages.indexOf(CurrentPage());
    if (step > 0)
        GoTo(pages[step - 1]);
}

// Checks the current page only, and on it only controls that are enabled; what is greyed out for
// this type or these hidden fields cannot hold the user up. Except for the final question, a
// failed check leaves the focus in the box concerned.
bool TdlgWebFormWizard::CheckPage()
{
    // The combo box is enabled only when the form has a fixed group. An empty name is accepted;
    // any other must pass the group check, and is then written back so that the box shows the name
    // as it was checked.
    if (CurrentPage() == KeyFieldsPage && cmbGroup->isEnabled()) {
        QString group = cmbGroup->Text().trimmed();
        if (!group.isEmpty()) {
            if (!CheckGroupSupported_GroupsCombo(group, Type() == WebFormType::Unsubscribe, true, false)) {
                cmbGroup->setFocus();
                return false;
            }
            cmbGroup->SetTextSilently(group);
        }
    }
    if (CurrentPage() == CgiDetailsPage) {
        // Required only when a hidden field uses %SUBJECT%, because the box is disabled otherwise.
        // The address goes with %EMAIL% in the same way.
        if (edtSubject->isEnabled() && edtSubject->text().trimmed().isEmpty()) {
            ShowInformation("You have not specified a subject for your web form message");
            edtSubject->setFocus();
            return false;
        }
        if (edtDestEmail->isEnabled() && edtDestEmail->text().trimmed().isEmpty()) {
            ShowInformation("You have not specified a destination email address for your web form message");
            edtDestEmail->setFocus();
            return false;
        }
        // Only a question, and only when both the script and the hidden fields are empty. Either
        // one of them is enough to pass without being asked.
        if (edtFormMail->text().trimmed().isEmpty() && memHiddenFields->toPlainText().trimmed().isEmpty() &&
            !Confirm("You have not specified all your CGI FormMail details. Are you sure you want to continue?"))
            return false;
    }
    return true;
}

void TdlgWebFormWizard::EnterKeyFields()
{
    const WebFormType type = Type();
    const bool withAll = type == WebFormType::Unsubscribe;
    // m_pickerWithAll has three states: negative before the picker is first filled, then 0 or 1
    // for a list without or with the choice of all groups. Entering the page again with the same
    // need does not refill the list, so the user's group is kept.
    if (int(withAll) != m_pickerWithAll) {
        const bool firstTime = m_pickerWithAll < 0;
        // Read before the picker is initialised again, so that the stored group can be put back
        // whatever that does to the text. For example, a stored "News" survives the first entry
        // for QuickSubscribe; after a change to Unsubscribe and back, the default group is set
        // instead.
        const QString kept = cmbGroup->Text();
        m_pickerWithAll = withAll;
        InitGroupTreeCombo(*cmbGroup, withAll, true);
        // The fixed group kept from the last use stands until the choice of all groups comes or goes.
        if (withAll)
            cmbGroup->SetTextSilently("ALL GROUPS");
        else if (firstTime && !kept.trimmed().isEmpty())
            cmbGroup->SetTextSilently(kept);
        else if (type != WebFormType::UpdateDetails)
            cmbGroup->SetTextSilently(m_sources.DefaultGroup);
    }
    UpdateKeyFieldControls();
}

// Brings the key fields into line with the form type and the chosen buttons. It changes only what
// can be used or seen: the name choice keeps its value while its box is hidden, and Settings still
// returns it.
void TdlgWebFormWizard::UpdateKeyFieldControls()
{
    const WebFormType type = Type();
    const bool groupsOnly = type == WebFormType::UpdateGroupMembership;
    rbNoGroup->setEnabled(!groupsOnly);
    // A form for group membership must ask for groups, so a fixed group is turned into a list of
    // one. setChecked calls this method again through the toggled signal; that ends there, because
    // rbNoGroup is then no longer checked.
    if (groupsOnly && rbNoGroup->isChecked())
        rbOneGroup->setChecked(true);
    grpName->setVisible(type != WebFormType::Unsubscribe && type != WebFormType::UpdateGroupMembership &&
                        type != WebFormType::SubscriptionInformation);
    // UpdateDetails may leave the group out of the form, but takes no fixed group for it.
    const bool fixed = rbNoGroup->isChecked() && type != WebFormType::UpdateDetails;
    lblGroup->setEnabled(fixed);
    cmbGroup->setEnabled(fixed);
}

void TdlgWebFormWizard::UpdateCgiControls()
{
    const QString hidden = memHiddenFields->toPlainText();
    // The case does not matter, so "recipient=%email%" enables the address as well. A disabled box
    // keeps its text, which is there again when the placeholder comes back.
    const bool email = hidden.contains("%EMAIL%", Qt::CaseInsensitive);
    const bool subject = hidden.contains("%SUBJECT%", Qt::CaseInsensitive);
    lblDestEmail->setEnabled(email);
    edtDestEmail->setEnabled(email);
    lblSubject->setEnabled(subject);
    edtSubject->setEnabled(subject);
}

void TdlgWebFormWizard::TypeChosen()
{
    // Replaces the heading even if the user has typed one, because a heading for one kind of form
    // rarely fits another.
    edtHeading->setText(WebFormTypes()[int(Type())].DefaultHeading);
    UpdateKeyFieldControls();
    UpdateButtons();
    RestartPreview(kQuickPreviewMs);
}

// Other fields

void TdlgWebFormWizard::FillOtherFields(const QList<THTMLFormField>& fields)
{
    // The old value is put back at the end, not false: SetSettings calls this in the middle of its
    // own loading, and clearing the flag would let its remaining changes start the preview.
    const bool loading = m_loading;
    m_loading = true;
    lstFields->clear();
    for (const THTMLFormField& field : fields) {
        auto* item = new QListWidgetItem(lstFields);
        // Neither editable nor draggable: the text is changed through RenameField and the order
        // through MoveField, which keep the item data and the preview in step.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setData(FieldNumberRole, field.FieldNumber);
        item->setData(InputNameRole, field.InputName);
        item->setData(DisplayTextRole, field.DisplayText);
        item->setCheckState(field.Checked ? Qt::Checked : Qt::Unchecked);
        ShowFieldText(*item);
    }
    if (lstFields->count() > 0)
        lstFields->setCurrentRow(0);
    m_loading = loading;
    // Called directly because an empty list has no current row to report, and the buttons must
    // still be switched off.
    UpdateFieldButtons();
}

// A field shown as "Town" with the input name "City" reads "Town (City)"; equal names are shown
// once. Both values go to one arg call, so a "%2" within the display text is not replaced. The
// change of text raises itemChanged, so callers set m_loading.
void TdlgWebFormWizard::ShowFieldText(QListWidgetItem& item)
{
    const QString display = item.data(DisplayTextRole).toString();
    const QString name = item.data(InputNameRole).toString();
    item.setText(display == name ? display : QString("%1 (%2)").arg(display, name));
}

void TdlgWebFormWizard::UpdateFieldButtons()
{
    const int row = lstFields->currentRow();
    btnMoveUp->setEnabled(row > 0);
    btnMoveDown->setEnabled(row >= 0 && row + 1 < lstFields->count());
    btnRename->setEnabled(row >= 0);
}

void TdlgWebFormWizard::MoveField(int by)
{
    const int row = lstFields->currentRow();
    const int to = row + by;
    // Covers no selection as well as the first and last row, so a call that cannot move anything
    // does nothing.
    if (row < 0 || to < 0 || to >= lstFields->count())
        return;
    // takeItem hands the item over and insertItem gives it back to the list, data and tick
    // included. The target needs no correction for the gap: moving row 1 down takes it out, old
    // row 2 becomes row 1, and inserting at 2 lands just after it.
    QListWidgetItem* item = lstFields->takeItem(row);
    lstFields->insertItem(to, item);
    lstFields->setCurrentRow(to);
    RestartPreview(kSlowPreviewMs);
}

void TdlgWebFormWizard::RenameField()
{
    QListWidgetItem* item = lstFields->currentItem();
    if (!item)
        return;
    const QString display = item->data(DisplayTextRole).toString();
    const std::optional<QString> answer =
        PromptForText({.Caption = "Specify Display Text",
                       .Label = "Specify the display text for field: " + item->data(InputNameRole).toString(),
                       .Text = display});
    // Cancel, blank text and unchanged text all leave the field alone, so a field cannot end up
    // without a label this way.
    if (!answer || answer->trimmed().isEmpty() || *answer == display)
        return;
    // Held back because setData and setText would each raise itemChanged. The flag must be
    // restored before RestartPreview, which does nothing while it is set. Only the display text
    // changes; the input name stays.
    const bool loading = m_loading;
    m_loading = true;
    item->setData(DisplayTextRole, answer->trimmed());
    ShowFieldText(*item);
    m_loading = loading;
    RestartPreview(kQuickPreviewMs);
}

// Ticks all the items with the signals held back, then asks for a single preview.
void TdlgWebFormWizard::TickAllFields(bool checked)
{
    const bool loading = m_loading;
    m_loading = true;
    for (int row = 0; row < lstFields->count(); ++row)
        lstFields->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_loading = loading;
    RestartPreview(kQuickPreviewMs);
}

// Preview and output

void TdlgWebFormWizard::RestartPreview(int delayMs)
{
    // A request made during loading is dropped, not postponed, so code that sets m_loading must
    // ask again after restoring it.
    if (m_loading)
        return;
    // Starting a running timer begins the delay anew, so several edits in quick succession lead to
    // one build after the last of them.
    tmrPreview->start(delayMs);
}

bool TdlgWebFormWizard::PreviewPending() const
{
    return tmrPreview->isActive();
}

// Builds the page from the controls as they are when the timer fires, not as they were when it was
// started. A failure is logged and goes no further: a message box here could come up again and
// again while the user types.
void TdlgWebFormWizard::BuildPreview()
{
    // Loading a page may move the focus, which would interrupt someone typing in the heading, so
    // it is put back afterwards. QPointer becomes null if the widget is destroyed in between.
    QPointer<QWidget> focused = QApplication::focusWidget();
    try {
        const WebFormWizardSettings settings = Settings();
        webPreview->LoadHtml(
            BuildWebFormHTML(settings, m_sources,
                             {.WholePage = true, .Preview = true, .StyleSheet = WebFormStyleSheetPath(settings.Style)}),
            WebFormStylesFolder());
        // Reached only when the page was built and loaded without an exception, so failed attempts
        // are not counted.
        ++m_previewBuilds;
    } catch (const std::exception& error) {
        AddToDebugLog("AssignStringToWebBrowser", QString("Error: ") + error.what());
    }
    if (focused && focused != QApplication::focusWidget())
        focused->setFocus();
}

void TdlgWebFormWizard::OpenPreviewInBrowser()
{
    // A fixed name, so opening the preview repeatedly reuses one file instead of filling the
    // folder. The page is written from the current controls and does not wait for a pending
    // preview.
    const QString file = UserTempFolder() + kPreviewFile;
    QString error;
    if (!SaveWebFormFile(Settings(), m_sources, file, error)) {
        ShowError("Error Encountered saving your HTML to file");
        return;
    }
    OpenDocument(file);
}

void TdlgWebFormWizard::CopyToClipboard()
{
    // The same settings, sources and options as in GoTo, so the clipboard gets the HTML that the
    // last page shows.
    SetClipboardText(BuildWebFormHTML(Settings(), m_sources, {}));
}

void TdlgWebFormWizard::SaveToFile()
{
    // Only the name of the last file is suggested, and the dialog starts in the documents folder:
    // "C:/Forms/join.html" becomes "join.html" there.
    const QString fileName = PromptForSaveFile({.Title = "Save Web Form",
                                                .Filter = "HTML File (*.html)|*.html",
                                                .InitialPath = DocumentsFolder(),
                                                .SuggestedName = QFileInfo(m_filename).fileName()});
    if (fileName.isEmpty())
        return;
    // Set before writing, so that the settings passed to SaveWebFormFile already contain the new
    // name. It is stored when the wizard closes and suggested next time, also if the writing
    // fails.
    m_filename = fileName;
    QString error;
    if (!SaveWebFormFile(Settings(), m_sources, fileName, error)) {
        AddToDebugLog("TdlgWebFormWizard.SaveToFile", "Error: %s", error);
        ShowError("Error Encountered saving your HTML to file");
    }
}

// An empty anchor opens the topic at its start; "FAQ" gives "Web_Form_Wizard.htm#FAQ".
void TdlgWebFormWizard::ShowHelp(const QString& anchor)
{
    ShowHelpTopic(this, anchor.isEmpty() ? QString(kHelpTopic) : QString(kHelpTopic) + "#" + anchor);
}

void ShowWebFormWizard()
{
    TdlgWebFormWizard wizard(DialogOwner());
    // Returns when the wizard is closed. The result is not needed, because the settings are saved
    // in done and the HTML has left the wizard through the buttons of the last page.
    wizard.exec();
}
