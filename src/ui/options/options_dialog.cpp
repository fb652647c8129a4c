#include "ui/options/options_dialog.h"

#include "app/settings_load.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/mail_processing_options.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/help_viewer.h"
#include "ui/main/main_window.h"
#include "ui/main/member_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

/// Applies the member grid's caching setting to the main window, once OK passed its checks.
void ApplyLoadAllRecords()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<MainWindow*>(window))
            main->Members().SetLoadAllRecords();
}

using Index = OptionsPageIndex;

/// The page components, in the order of the pages.
constexpr const char* kPageNames[kOptionsPageCount] = {
    "tabGroups",        "tabEmailProcessing", "tabOptIn",     "tabAutoEmails",    "tabSending",  "tabISPLimits",
    "tabMemberSending", "tabSynonym",         "tabException", "tabUndeliverable", "tabDatabase", "tabOtherOptions",
};

/// The order in which the pages read their settings when the dialog shows, with the log line before a page. The
/// e-mail software and the retrieval accounts come first, since what the other pages show of the accounts follows
/// them.
struct LoadStep {
    Index Page;
    const char* Log = nullptr;
};
constexpr LoadStep kLoadOrder[] = {
    {Index::Other},      {Index::EmailProcessing}, {Index::Groups},
    {Index::AutoEmails}, {Index::OptIn},           {Index::Blocking},
    {Index::Commands},   {Index::Database},        {Index::MemberSending, "Member sending options"},
    {Index::Sending},    {Index::DeliveryFailure}, {Index::IspLimits, "Read sending profiles"},
};

/// The order of the enabling that follows the loaded values: the limits, the group actions' check, the member
/// sending, the sending method; then the group combos and the summaries, and the pages that depend on nothing.
constexpr Index kAfterLoadOrder[] = {
    Index::IspLimits,  Index::Groups,          Index::MemberSending,   Index::Sending,
    Index::Commands,   Index::Blocking,        Index::EmailProcessing, Index::OptIn,
    Index::AutoEmails, Index::DeliveryFailure, Index::Database,        Index::Other,
};

/// The checks of OK, in their order, with the page that runs each.
struct CheckStep {
    OptionsCheck Check;
    Index Page;
};
constexpr CheckStep kCheckChain[] = {
    {OptionsCheck::InvalidGroupActions, Index::Groups},
    {OptionsCheck::RecipientsPerMessage, Index::Sending},
    {OptionsCheck::SendingDays, Index::IspLimits},
    {OptionsCheck::ToAddress, Index::Sending},
    {OptionsCheck::FailureCopyAddress, Index::AutoEmails},
    {OptionsCheck::MemberSendingModeration, Index::MemberSending},
    {OptionsCheck::DefaultGroup, Index::Groups},
    {OptionsCheck::AdminSmtpServer, Index::Sending},
    {OptionsCheck::ActiveRetrievalAccounts, Index::EmailProcessing},
    {OptionsCheck::DefaultAccountComplete, Index::EmailProcessing},
    {OptionsCheck::MemberSendingAccount, Index::MemberSending},
    {OptionsCheck::PermittedAddresses, Index::MemberSending},
    {OptionsCheck::SendingGroup, Index::MemberSending},
    {OptionsCheck::BackupAddress, Index::Database},
    {OptionsCheck::MemberSendingDuplicateSource, Index::MemberSending},
    {OptionsCheck::MemberDefaultGroup, Index::MemberSending},
    {OptionsCheck::EmailSoftware, Index::Other},
    {OptionsCheck::MemberRules, Index::Database},
};

/// The write-back after OK, in its order, with the page that writes each piece.
struct WriteBackStep {
    OptionsWriteBack Piece;
    Index Page;
};
constexpr WriteBackStep kWriteBackOrder[] = {
    {OptionsWriteBack::MemberSendingSource, Index::MemberSending},
    {OptionsWriteBack::SendingProfiles, Index::Sending},
    {OptionsWriteBack::GroupActions, Index::Groups},
    {OptionsWriteBack::AutomaticEmails, Index::AutoEmails},
    {OptionsWriteBack::DoubleOptIn, Index::OptIn},
    {OptionsWriteBack::Commands, Index::Commands},
    {OptionsWriteBack::MemberSendingOptions, Index::MemberSending},
    {OptionsWriteBack::DatabaseUsage, Index::Database},
    {OptionsWriteBack::BatchSending, Index::Sending},
    {OptionsWriteBack::AutomaticSearching, Index::Database},
    {OptionsWriteBack::OptimisationAndMembers, Index::Database},
    {OptionsWriteBack::BackUp, Index::Database},
    {OptionsWriteBack::DeliveryFailure, Index::DeliveryFailure},
    {OptionsWriteBack::Blocking, Index::Blocking},
    {OptionsWriteBack::WebFormsAndSchedule, Index::EmailProcessing},
    {OptionsWriteBack::SendingRestrictions, Index::IspLimits},
    {OptionsWriteBack::InterfaceAndTracking, Index::Other},
};

constexpr OptionsList kAllLists[] = {OptionsList::BlockedTexts,        OptionsList::SubscribeSynonyms,
                                     OptionsList::UnsubscribeSynonyms, OptionsList::ModifySynonyms,
                                     OptionsList::IgnoreWords,         OptionsList::OutOfOfficeSubjects};

/// The lists that go back into their option objects with a piece of the write-back.
QList<OptionsList> ListsOfPiece(OptionsWriteBack piece)
{
    switch (piece) {
    case OptionsWriteBack::Commands:
        return {OptionsList::SubscribeSynonyms, OptionsList::UnsubscribeSynonyms, OptionsList::ModifySynonyms,
                OptionsList::IgnoreWords};
    case OptionsWriteBack::DeliveryFailure: return {OptionsList::OutOfOfficeSubjects};
    case OptionsWriteBack::Blocking: return {OptionsList::BlockedTexts};
    default: return {};
    }
}

/// The tabs stand in a column at the left of the pages, their captions written across as on tabs above: twelve
/// tabs in a row would make the dialog wider than a small screen.
class HorizontalTabLabels : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_TabBarTab)
            result.transpose();
        return result;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_TabBarTabLabel)
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
                QStyleOptionTab across(*tab);
                across.shape = QTabBar::RoundedNorth;
                QProxyStyle::drawControl(element, &across, painter, widget);
                return;
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

QIcon TabPicture(bool on)
{
    return on ? QIcon::fromTheme("emblem-checked", QIcon::fromTheme("dialog-ok-apply"))
              : QIcon::fromTheme("emblem-unavailable", QIcon::fromTheme("dialog-cancel"));
}

/// A page's scroll area asks for the whole page: the dialog opens as large as its largest page, and a page scrolls
/// only when the screen is smaller.
class PageScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
};

/// The widget's own item in the layout that holds it, and that layout.
QLayout* LayoutHolding(QWidget& widget)
{
    QWidget* parent = widget.parentWidget();
    if (!parent || !parent->layout())
        return nullptr;
    QList<QLayout*> layouts{parent->layout()};
    while (!layouts.isEmpty()) {
        QLayout* layout = layouts.takeFirst();
        if (layout->indexOf(&widget) >= 0)
            return layout;
        for (int i = 0; i < layout->count(); ++i)
            if (QLayout* inner = layout->itemAt(i)->layout())
                layouts.append(inner);
    }
    return nullptr;
}

}  // namespace

QStringList OptionListEntries(OptionsList list)
{
    switch (list) {
    case OptionsList::BlockedTexts: return Instance<TBlockingOptions>().ExceptionList.Entries();
    case OptionsList::SubscribeSynonyms: return Instance<TMailingListCommandOptions>().SubscribeWords.Entries();
    case OptionsList::UnsubscribeSynonyms: return Instance<TMailingListCommandOptions>().UnsubscribeWords.Entries();
    case OptionsList::ModifySynonyms: return Instance<TMailingListCommandOptions>().ModifyWords.Entries();
    case OptionsList::IgnoreWords: return Instance<TMailingListCommandOptions>().IgnoreWords.Entries();
    case OptionsList::OutOfOfficeSubjects: return Instance<TBounceOptions>().OutOfOfficeWords.Entries();
    }
    return {};
}

WordList& OptionListObject(OptionsList list)
{
    switch (list) {
    case OptionsList::BlockedTexts: return Instance<TBlockingOptions>().ExceptionList;
    case OptionsList::SubscribeSynonyms: return Instance<TMailingListCommandOptions>().SubscribeWords;
    case OptionsList::UnsubscribeSynonyms: return Instance<TMailingListCommandOptions>().UnsubscribeWords;
    case OptionsList::ModifySynonyms: return Instance<TMailingListCommandOptions>().ModifyWords;
    case OptionsList::IgnoreWords: return Instance<TMailingListCommandOptions>().IgnoreWords;
    case OptionsList::OutOfOfficeSubjects: break;
    }
    return Instance<TBounceOptions>().OutOfOfficeWords;
}

OptionsPageFactories StandardOptionsPages()
{
    return {MakeGroupsPage,   MakeEmailProcessingPage, MakeOptInPage,         MakeAutoEmailsPage,
            MakeSendingPage,  MakeIspLimitsPage,       MakeMemberSendingPage, MakeCommandsPage,
            MakeBlockingPage, MakeDeliveryFailurePage, MakeDatabasePage,      MakeOtherPage};
}

TdlgOptions::TdlgOptions(QWidget* owner, const OptionsPageFactories& factories)
    : QDialog(owner), pgcOptions(new QTabWidget(this)), btnOK(new QPushButton("OK", this)),
      btnCancel(new QPushButton("Cancel", this)), btnHelp(new QPushButton("Help", this))
{
    setObjectName("dlgOptions");
    setWindowTitle("Options");
    pgcOptions->setObjectName("pgcOptions");
    btnOK->setObjectName("btnOK");
    btnCancel->setObjectName("btnCancel");
    btnHelp->setObjectName("btnHelp");
    FormCreate(factories);
    LayOutButtons();
    FitToScreen();
}

TdlgOptions::~TdlgOptions()
{
    if (m_cursorOverridden)
        QGuiApplication::restoreOverrideCursor();
    Instance<OptionsDialogMemory>().LastPage = pgcOptions->currentIndex() >= 0 ? int(CurrentPage()) : 0;
    // The pages go while the dialog they ask things of is still whole.
    for (auto& page : m_pages)
        page.reset();
}

void TdlgOptions::FormCreate(const OptionsPageFactories& factories)
{
    AddToDebugLog("dlgOptions.FormCreate", "Start");
    // Each page sets its controls up as it is made: its combos filled, its pickers and spins given their designed
    // values.
    for (int i = 0; i < kOptionsPageCount; ++i) {
        m_pages[i] = factories[i](*this);
        OptionsPage& page = *m_pages[i];
        page.setObjectName(kPageNames[i]);
        // A page taller than the dialog scrolls inside its tab.
        auto* scroll = new PageScrollArea(pgcOptions);
        scroll->setObjectName(QString(kPageNames[i]) + "Scroll");
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(&page);
        pgcOptions->addTab(scroll, page.Caption());
    }
    pgcOptions->setTabPosition(QTabWidget::West);
    auto* labels = new HorizontalTabLabels;
    labels->setParent(pgcOptions->tabBar());
    pgcOptions->tabBar()->setStyle(labels);
    pgcOptions->setCurrentIndex(0);
    connect(btnOK, &QPushButton::clicked, this, &TdlgOptions::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TdlgOptions::ShowHelp);
    AddToDebugLog("dlgOptions.FormCreate", "End");
}

void TdlgOptions::LayOutButtons()
{
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcOptions, 1);
    layout->addLayout(buttons);
    setSizeGripEnabled(true);
}

QSize TdlgOptions::PreferredSize() const
{
    return sizeHint();
}

void TdlgOptions::FitToScreen()
{
    // Every tab stays in sight: a page scrolls, the column of tabs does not.
    pgcOptions->setMinimumHeight(pgcOptions->tabBar()->sizeHint().height() +
                                 2 * pgcOptions->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    QSize wanted = PreferredSize();
    if (const QScreen* shown = screen()) {
        // Room for the window's frame and the desktop's panels. A page that is taller scrolls, and its scroll bar
        // takes no width from it.
        const QSize room = shown->availableGeometry().size() - QSize(40, 80);
        if (wanted.height() > room.height())
            wanted.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        wanted = wanted.boundedTo(room);
    }
    resize(wanted.expandedTo(QSize(480, 360)));
}

void TdlgOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TdlgOptions::FormShow()
{
    AddToDebugLog("dlgOptions.FormShow", "Start");
    m_loaded = false;
    try {
        for (OptionsList list : kAllLists)
            WorkingList(list) = OptionListEntries(list);
        for (const auto& [index, log] : kLoadOrder) {
            if (log)
                AddToDebugLog("dlgOptions.FormShow", log);
            Page(index).Load();
        }
        AddToDebugLog("dlgOptions.FormShow", "Update display");
        m_loaded = true;
        for (Index index : kAfterLoadOrder)
            Page(index).AfterLoad();
        UpdateTabPictures();
        ApplyPageLayout();
    } catch (const std::exception& error) {
        AddToDebugLog("dlgOptions.FormShow", "Error: %s", ErrorText(error));
        ShowError("An error was encountered reading your options: " + ErrorText(error));
        // The pages that were not read show their designed values, which OK would write over the settings.
        btnOK->setEnabled(false);
    }
    // The pictures and the loaded texts may have changed what the pages and tabs need.
    FitToScreen();
    WatchGroupPickerKeys();
    // The caller's busy cursor gives way to the arrow while the user works in the dialog.
    if (!m_cursorOverridden && QGuiApplication::overrideCursor()) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        m_cursorOverridden = true;
    }
    AddToDebugLog("dlgOptions.FormShow", "End");
}

void TdlgOptions::btnOKClick()
{
    setResult(0);
    AddToDebugLog("btnOptionsOK", "Commence");
    bool accepted = false;
    try {
        if (!RunChecks())
            return;
        AddToDebugLog("btnOptionsOK", "SetLoadAllRecords");
        accepted = true;
        const auto hourglass = ShowHourglass();
        ApplyLoadAllRecords();
        AddToDebugLog("btnOptionsOK", "Other settings");
        WriteBack();
        AddToDebugLog("btnOptionsOK", "Save Entries");
        SaveAllSettings();
        AddToDebugLog("btnOptionsOK", "End");
    } catch (const std::exception& error) {
        AddToDebugLog("UpdateSendMethodDisplay", "Error: %s", ErrorText(error));
        ShowError("An error was encountered saving your options: " + ErrorText(error));
    }
    // Past the checks the dialog closes, also when the write-back failed on the way.
    if (accepted)
        accept();
}

bool TdlgOptions::RunChecks()
{
    for (const auto& [check, index] : kCheckChain) {
        switch (Page(index).Check(check)) {
        case CheckResult::Pass: continue;
        case CheckResult::StopAtPage: ActivatePage(index); return false;
        case CheckResult::Stop: return false;
        }
    }
    return true;
}

void TdlgOptions::WriteBack()
{
    for (const auto& [piece, index] : kWriteBackOrder) {
        if (piece == OptionsWriteBack::BatchSending)
            AddToDebugLog("btnOptionsOK", "Other Settings");
        Page(index).WriteBack(piece);
        CopyBackWorkingLists(piece);
    }
}

void TdlgOptions::CopyBackWorkingLists(OptionsWriteBack piece)
{
    for (OptionsList list : ListsOfPiece(piece))
        OptionListObject(list).SetEntries(WorkingList(list));
}

QStringList& TdlgOptions::WorkingList(OptionsList list)
{
    return m_workingLists[size_t(list)];
}

void TdlgOptions::UpdateTabPictures()
{
    for (int i = 0; i < kOptionsPageCount; ++i)
        if (const std::optional<bool> on = m_pages[i]->TabPictureOn())
            pgcOptions->setTabIcon(TabOf(Index(i)), TabPicture(*on));
}

OptionsPage& TdlgOptions::Page(OptionsPageIndex index)
{
    return *m_pages[size_t(index)];
}

int TdlgOptions::TabOf(OptionsPageIndex index) const
{
    return int(index);
}

void TdlgOptions::ActivatePage(OptionsPageIndex index)
{
    // A check may stop at a page whose tab the opening hid: the tab comes back, so that the user can mend it.
    pgcOptions->setTabVisible(TabOf(index), true);
    pgcOptions->setCurrentIndex(TabOf(index));
}

OptionsPageIndex TdlgOptions::CurrentPage() const
{
    return Index(std::clamp(pgcOptions->currentIndex(), 0, kOptionsPageCount - 1));
}

void TdlgOptions::ShowOnlyPage(OptionsPageIndex index)
{
    for (int i = 0; i < kOptionsPageCount; ++i) {
        const bool shown = Index(i) == index || (index == Index::Sending && Index(i) == Index::IspLimits);
        pgcOptions->setTabVisible(TabOf(Index(i)), shown);
    }
    pgcOptions->setCurrentIndex(TabOf(index));
}

void TdlgOptions::HideGroupOptions(bool hide)
{
    Page(Index::Groups).HideGroupOptions(hide);
}

void TdlgOptions::ShowHelp()
{
    const int tab = pgcOptions->currentIndex();
    ShowHelpTopic(this, tab >= 0 && tab < kOptionsPageCount ? m_pages[tab]->HelpTopic() : QString());
}

void TdlgOptions::ApplyPageLayout()
{
    // The boxes and headings span their page; the buttons below them stand at its right edge.
    for (const auto& page : m_pages)
        for (QWidget* follower : page->WidthFollowers()) {
            const bool button = qobject_cast<QAbstractButton*>(follower) != nullptr;
            if (QLayout* layout = LayoutHolding(*follower))
                layout->setAlignment(follower, button ? Qt::AlignRight : Qt::Alignment());
            if (!button) {
                QSizePolicy policy = follower->sizePolicy();
                policy.setHorizontalPolicy(QSizePolicy::Expanding);
                follower->setSizePolicy(policy);
            }
        }
}

void TdlgOptions::WatchGroupPickerKeys()
{
    for (auto* picker : findChildren<TVtjvCheckTreeViewComboBox*>())
        for (QObject* part : std::initializer_list<QObject*>{picker, picker->lineEdit(), picker->Tree()})
            if (part) {
                m_pickerOf[part] = picker;
                part->installEventFilter(this);
            }
}

bool TdlgOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FormKeyDown(watched, *static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TdlgOptions::FormKeyDown(QObject* watched, const QKeyEvent& key)
{
    // Ctrl+A in a group picker with check boxes checks every group, in its edit and in its drop-down alike.
    const auto picker = m_pickerOf.find(watched);
    if (picker == m_pickerOf.end() || !*picker || !key.matches(QKeySequence::SelectAll) || !(*picker)->Checkboxes())
        return false;
    (*picker)->SelectAll(true);
    return true;
}

void ShowOptionsDialog(int pageIndex, bool onlyThatPage)
{
    TdlgOptions dialog(QApplication::activeWindow());
    const int page =
        pageIndex >= 0 && pageIndex < kOptionsPageCount ? pageIndex : Instance<OptionsDialogMemory>().LastPage;
    if (pageIndex >= 0 && pageIndex < kOptionsPageCount && onlyThatPage)
        dialog.ShowOnlyPage(OptionsPageIndex(page));
    else
        dialog.ActivatePage(OptionsPageIndex(page));
    if (onlyThatPage && pageIndex == int(OptionsPageIndex::Groups))
        dialog.HideGroupOptions(true);
    dialog.exec();
}
