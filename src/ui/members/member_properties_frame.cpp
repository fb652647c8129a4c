#include "ui/members/member_properties_frame.h"

#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/member_lookup.h"
#include "database/tables.h"
#include "foundation/country_list.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/ini_file.h"
#include "foundation/languages.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "members/group_names.h"
#include "members/history_codes.h"
#include "members/history_filters.h"
#include "members/member_history.h"
#include "members/member_records.h"
#include "members/member_values.h"
#include "members/membership.h"
#include "members/subscribe_message.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "sending/member_sending_options.h"
#include "ui/controls/check_tree_view.h"
#include "ui/controls/date_time_picker.h"
#include "ui/controls/edit_date_dialog.h"
#include "ui/controls/edit_text_dialog.h"
#include "ui/controls/group_check_tree.h"
#include "ui/controls/icons.h"
#include "ui/controls/link_label.h"
#include "ui/controls/spin_edit.h"
#include "ui/controls/text_control_helpers.h"
#include "ui/editor/view_log_message_dialog.h"
#include "ui/main/group_action_handlers.h"
#include "ui/members/date_edit_dialog.h"
#include "ui/members/member_windows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kRowRole = Qt::UserRole + 7;
constexpr const char* kDefaultTitles = "Dr.,Miss,Mr.,Mrs.,Ms.,Prof.";

QString SettingsIniPath()
{
    return GetSettingsIniFileName();
}

QStringList DefaultTitles()
{
    IniFile ini(SettingsIniPath());
    QString titles = ini.ReadString("Defaults", "DefaultTitles", {});
    if (titles.isEmpty()) {
        titles = kDefaultTitles;
        ini.WriteString("Defaults", "DefaultTitles", titles);
        ini.UpdateFile();
    }
    return titles.split(',', Qt::SkipEmptyParts);
}

QLineEdit* NewEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QLabel* NewValueLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* Buddy(const QString& caption, QWidget* control, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    return label;
}

}  // namespace

TfraMemberProperties::TfraMemberProperties(QWidget* panel, bool compact, std::function<void()> changed)
    : QWidget(panel), m_compact(compact), m_changed(std::move(changed))
{
    setObjectName("fraMemberProperties");
    m_editor.OnModified = [this] {
        if (!m_filling && m_editingEnabled && m_changed)
            m_changed();
    };
    m_editor.ShowPage = [this](int page) { SetActivePage(page); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(compact ? 0 : 6, compact ? 0 : 6, compact ? 0 : 6, compact ? 0 : 6);
    BuildHeader();
    column->addWidget(pnlHeader);
    pgcPages = new QTabWidget(this);
    pgcPages->setObjectName("pgcPages");
    column->addWidget(pgcPages, 1);
    m_pages = {BuildGeneralPage(),      BuildAddressPage(), BuildAllFieldsPage(),       BuildGroupsPage(),
               BuildCustomFieldsPage(), BuildHistoryPage(), BuildSubscribeReportPage(), BuildMapPage()};
    static const char* kCaptions[] = {"General",       "Address", "All Fields",       "Groups",
                                      "Custom Fields", "History", "Subscribe Report", "Map"};
    static const int kIcons[] = {-1, -1, 188, 95, 196, 78, -1, 45};
    for (int page = 0; page < m_pages.size(); ++page) {
        const int at = pgcPages->addTab(m_pages[page], compact && kIcons[page] >= 0 ? QString() : kCaptions[page]);
        if (kIcons[page] >= 0)
            pgcPages->setTabIcon(at, PictureIcon(kIcons[page]));
        pgcPages->setTabToolTip(at, kCaptions[page]);
    }
    BuildActions();
    const auto editStateChanged = [this] {
        UpdateActions();
        if (OnEditStateChanged)
            OnEditStateChanged();
    };
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        QObject::connect(edit, &QLineEdit::selectionChanged, this, editStateChanged);
        QObject::connect(edit, &QLineEdit::textChanged, this, editStateChanged);
    }
    for (QPlainTextEdit* edit : findChildren<QPlainTextEdit*>()) {
        QObject::connect(edit, &QPlainTextEdit::selectionChanged, this, editStateChanged);
        QObject::connect(edit, &QPlainTextEdit::undoAvailable, this, editStateChanged);
    }
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, this, editStateChanged);
    QObject::connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
    QObject::connect(grdCustomFields, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
    pnlHeader->setVisible(!compact);
    pgcPages->setTabVisible(mpGeneral, !compact);
    pgcPages->setTabVisible(mpAddress, !compact);
    pgcPages->setTabVisible(mpAllFields, compact);
    pgcPages->setTabVisible(mpSubscribeReport, false);
    chkSendWelcome->hide();
    QObject::connect(pgcPages, &QTabWidget::currentChanged, this, [this](int page) { PageChanged(page); });
    if (compact)
        m_editor.SetEditMode(MemberEditor::EditCurrent);
}

TfraMemberProperties::~TfraMemberProperties() = default;

TfraMemberProperties* TfraMemberProperties::CreateInPanel(QWidget* panel, std::function<void()> changed, bool compact)
{
    auto* frame = new TfraMemberProperties(panel, compact, std::move(changed));
    if (!panel->layout()) {
        auto* fill = new QVBoxLayout(panel);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(frame);
    }
    frame->show();
    return frame;
}

// Building.

void TfraMemberProperties::BuildHeader()
{
    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName("pnlHeader");
    auto* grid = new QGridLayout(pnlHeader);
    grid->setContentsMargins(0, 0, 0, 4);
    edtEmail = NewEdit(pnlHeader, "edtEmail");
    chkModifyAck = new QCheckBox("Send acknowledgement message advising user of the change", pnlHeader);
    chkModifyAck->setObjectName("chkModifyAck");
    chkModifyAck->hide();
    chkSendAck = new QCheckBox("Send Acknowledgement", pnlHeader);
    chkSendAck->setObjectName("chkSendAck");
    chkSendAck->hide();
    edtFullName = NewEdit(pnlHeader, "edtFullName");
    edtGroupSummary = NewEdit(pnlHeader, "edtGroupSummary");
    edtGroupSummary->setReadOnly(true);
    grid->addWidget(Buddy("&E-mail:", edtEmail, pnlHeader), 0, 0);
    grid->addWidget(edtEmail, 0, 1);
    grid->addWidget(chkModifyAck, 1, 1);
    grid->addWidget(Buddy("Full &Name:", edtFullName, pnlHeader), 2, 0);
    grid->addWidget(edtFullName, 2, 1);
    grid->addWidget(Buddy("Groups:", edtGroupSummary, pnlHeader), 3, 0);
    grid->addWidget(edtGroupSummary, 3, 1);
    grid->setColumnStretch(1, 1);
    QObject::connect(edtEmail, &QLineEdit::textEdited, this, [this](const QString& text) {
        ControlEdited(mfEmail, text);
        ShowAckBox();
    });
    QObject::connect(edtFullName, &QLineEdit::textEdited, this,
                     [this](const QString& text) { ControlEdited(mfFullName, text); });
    QObject::connect(chkModifyAck, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_editor.SetFlag(mfSendAcknowledgement, on);
    });
}

QWidget* TfraMemberProperties::BuildGeneralPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabGeneral");
    auto* grid = new QGridLayout(page);
    cmbTitle = new QComboBox(page);
    cmbTitle->setObjectName("cmbTitle");
    cmbTitle->setEditable(true);
    cmbTitle->addItems(DefaultTitles());
    cmbTitle->setCurrentIndex(-1);
    edtFirstName = NewEdit(page, "edtFirstName");
    edtLastName = NewEdit(page, "edtLastName");
    edtCompany = NewEdit(page, "edtCompany");
    edtPhone = NewEdit(page, "edtPhone");
    edtMobile = NewEdit(page, "edtMobile");
    dtpBirthday = new TDateTimePicker(page);
    dtpBirthday->setObjectName("dtpBirthday");
    dtpBirthday->setDisplayFormat(ShortDateFormat());
    dtpBirthday->SetShowCheckbox(true);
    cmbGender = new QComboBox(page);
    cmbGender->setObjectName("cmbGender");
    cmbGender->addItem("Female", "F");
    cmbGender->addItem("Male", "M");
    cmbGender->addItem(QString(), "U");
    cmbLanguage = new QComboBox(page);
    cmbLanguage->setObjectName("cmbLanguage");
    QStringList codes;
    FillLanguageList(codes, true);
    cmbLanguage->addItem(QString(), QString());
    for (const QString& code : codes)
        cmbLanguage->addItem(LanguageCodeToName(code), code);
    edtUserID = NewEdit(page, "edtUserID");
    edtUserID->setReadOnly(true);

    int row = 0;
    grid->addWidget(Buddy("&First name:", edtFirstName, page), row, 0);
    grid->addWidget(edtFirstName, row, 1);
    grid->addWidget(Buddy("&Last name:", edtLastName, page), row, 2);
    grid->addWidget(edtLastName, row, 3);
    ++row;
    grid->addWidget(Buddy("&Company:", edtCompany, page), row, 0);
    grid->addWidget(edtCompany, row, 1);
    grid->addWidget(Buddy("&Title:", cmbTitle, page), row, 2);
    grid->addWidget(cmbTitle, row, 3);
    ++row;
    grid->addWidget(Buddy("&Phone:", edtPhone, page), row, 0);
    grid->addWidget(edtPhone, row, 1);
    grid->addWidget(Buddy("&Mobile:", edtMobile, page), row, 2);
    grid->addWidget(edtMobile, row, 3);
    ++row;
    grid->addWidget(Buddy("&Birthday:", dtpBirthday, page), row, 0);
    grid->addWidget(dtpBirthday, row, 1);
    grid->addWidget(Buddy("&Gender:", cmbGender, page), row, 2);
    grid->addWidget(cmbGender, row, 3);
    ++row;
    grid->addWidget(Buddy("L&anguage:", cmbLanguage, page), row, 0);
    grid->addWidget(cmbLanguage, row, 1);
    grid->addWidget(Buddy("User ID:", edtUserID, page), row, 2);
    grid->addWidget(edtUserID, row, 3);
    ++row;

    auto* counters = new QFormLayout;
    lblSubscriptionDate = NewValueLabel(page, "lblSubscriptionDate");
    lblActivity = NewValueLabel(page, "lblActivity");
    lblMessagesSent = NewValueLabel(page, "lblMessagesSent");
    lblMessagesRead = NewValueLabel(page, "lblMessagesRead");
    lblResponses = NewValueLabel(page, "lblResponses");
    lblMemberSent = NewValueLabel(page, "lblMemberSent");
    speBounceCount = new TVtSpinEdit(page);
    speBounceCount->setObjectName("speBounceCount");
    speBounceCount->setRange(0, 999999);
    lblLastBounce = NewValueLabel(page, "lblLastBounce");
    auto* bounces = new QHBoxLayout;
    bounces->addWidget(speBounceCount);
    bounces->addWidget(lblLastBounce, 1);
    counters->addRow("Subscription date:", lblSubscriptionDate);
    counters->addRow("Member activity:", lblActivity);
    counters->addRow("Messages sent:", lblMessagesSent);
    lblMessagesReadCaption = new QLabel("Messages read:", page);
    counters->addRow(lblMessagesReadCaption, lblMessagesRead);
    counters->addRow("Responses:", lblResponses);
    lblMemberSentCaption = new QLabel("Member sent:", page);
    counters->addRow(lblMemberSentCaption, lblMemberSent);
    auto* bounceCaption = Buddy("Messages &returned:", speBounceCount, page);
    counters->addRow(bounceCaption, bounces);
    grid->addLayout(counters, row, 0, 1, 3);

    auto* indicators = new QVBoxLayout;
    indicators->setSpacing(6);
    for (int i = 0; i < 3; ++i) {
        auto* star = new QLabel(page);
        star->setObjectName(QString("imgStar%1").arg(i + 1));
        star->setPixmap(PictureIcon(119).pixmap(16, 16));
        m_stars << star;
        indicators->addWidget(star);
    }
    imgRemoteAdmin = new QLabel(page);
    imgRemoteAdmin->setObjectName("imgRemoteAdmin");
    imgRemoteAdmin->setPixmap(PictureIcon(117).pixmap(16, 16));
    imgRemoteAdmin->setToolTip("Remote administrator");
    imgVacation = new QLabel(page);
    imgVacation->setObjectName("imgVacation");
    imgVacation->setPixmap(PictureIcon(143).pixmap(16, 16));
    imgVacation->setToolTip("On vacation");
    imgUndeliverable = new QLabel(page);
    imgUndeliverable->setObjectName("imgUndeliverable");
    imgUndeliverable->setPixmap(PictureIcon(92).pixmap(16, 16));
    imgUndeliverable->setToolTip("Undeliverable address");
    for (QLabel* image : {imgRemoteAdmin, imgVacation, imgUndeliverable})
        indicators->addWidget(image);
    indicators->addStretch();
    grid->addLayout(indicators, row, 3, Qt::AlignRight | Qt::AlignTop);
    ++row;

    chkVacation = new QCheckBox("Member is on vacation (delivery disabled)", page);
    chkVacation->setObjectName("chkVacation");
    chkSendRights = new QCheckBox("Member can send to mailing list", page);
    chkSendRights->setObjectName("chkSendRights");
    grid->addWidget(chkVacation, row++, 0, 1, 4);
    grid->addWidget(chkSendRights, row++, 0, 1, 4);
    memNotes = new QPlainTextEdit(page);
    memNotes->setObjectName("memNotes");
    memNotes->setTabChangesFocus(true);
    grid->addWidget(Buddy("N&otes:", memNotes, page), row++, 0, 1, 4);
    grid->addWidget(memNotes, row, 0, 1, 4);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    const auto edited = [this](QLineEdit* edit, int field) {
        QObject::connect(edit, &QLineEdit::textEdited, this,
                         [this, field](const QString& text) { ControlEdited(field, text); });
    };
    edited(edtFirstName, mfFirstName);
    edited(edtLastName, mfLastName);
    edited(edtCompany, mfCompany);
    edited(edtPhone, mfPhone);
    edited(edtMobile, mfMobile);
    QObject::connect(cmbTitle, &QComboBox::currentTextChanged, this,
                     [this](const QString& text) { ControlEdited(mfTitle, text); });
    QObject::connect(cmbGender, &QComboBox::currentIndexChanged, this, [this] {
        const QString code = cmbGender->currentData().toString();
        ControlEdited(mfGender, code == "U" ? QString() : code);
    });
    QObject::connect(cmbLanguage, &QComboBox::currentIndexChanged, this,
                     [this] { ControlEdited(mfLanguage, cmbLanguage->currentData().toString()); });
    const auto birthday = [this] {
        if (!m_filling)
            m_editor.SetBirthday(dtpBirthday->Checked() ? DateTime(dtpBirthday->date()) : DateTime());
    };
    QObject::connect(dtpBirthday, &QDateTimeEdit::dateChanged, this, birthday);
    QObject::connect(dtpBirthday, &TDateTimePicker::CheckedChanged, this, birthday);
    QObject::connect(speBounceCount, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_filling)
            m_editor.SetBounceCount(value);
    });
    QObject::connect(chkVacation, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_editor.SetFlag(mfVacation, on);
        ShowIndicators();
    });
    QObject::connect(chkSendRights, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_editor.SetFlag(mfSendRights, on);
    });
    QObject::connect(memNotes, &QPlainTextEdit::textChanged, this,
                     [this] { ControlEdited(mfNotes, memNotes->toPlainText()); });
    return page;
}

QWidget* TfraMemberProperties::BuildAddressPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabAddress");
    auto* grid = new QGridLayout(page);
    memAddress = new QPlainTextEdit(page);
    memAddress->setObjectName("memAddress");
    memAddress->setTabChangesFocus(true);
    edtCity = NewEdit(page, "edtCity");
    edtState = NewEdit(page, "edtState");
    edtZIP = NewEdit(page, "edtZIP");
    cmbCountry = new QComboBox(page);
    cmbCountry->setObjectName("cmbCountry");
    cmbCountry->setEditable(true);
    QStringList countries;
    GetCountryList(countries);
    cmbCountry->addItems(countries);
    cmbCountry->setCurrentIndex(-1);
    grid->addWidget(Buddy("&Address:", memAddress, page), 0, 0, Qt::AlignTop);
    grid->addWidget(memAddress, 0, 1, 1, 3);
    grid->addWidget(Buddy("C&ity:", edtCity, page), 1, 0);
    grid->addWidget(edtCity, 1, 1, 1, 3);
    grid->addWidget(Buddy("&State/Province:", edtState, page), 2, 0);
    grid->addWidget(edtState, 2, 1);
    grid->addWidget(Buddy("&ZIP/Postcode:", edtZIP, page), 2, 2);
    grid->addWidget(edtZIP, 2, 3);
    edtFax = NewEdit(page, "edtFax");
    grid->addWidget(Buddy("C&ountry:", cmbCountry, page), 3, 0);
    grid->addWidget(cmbCountry, 3, 1);
    grid->addWidget(Buddy("Fa&x:", edtFax, page), 3, 2);
    grid->addWidget(edtFax, 3, 3);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    QObject::connect(memAddress, &QPlainTextEdit::textChanged, this,
                     [this] { ControlEdited(mfAddress, memAddress->toPlainText().replace('\n', "\r\n")); });
    for (auto [edit, field] :
         {std::pair{edtCity, mfCity}, std::pair{edtState, mfState}, std::pair{edtZIP, mfZIP}, std::pair{edtFax, mfFax}})
        QObject::connect(edit, &QLineEdit::textEdited, this,
                         [this, field](const QString& text) { ControlEdited(field, text); });
    QObject::connect(cmbCountry, &QComboBox::currentTextChanged, this,
                     [this](const QString& text) { ControlEdited(mfCountry, text); });
    return page;
}

QWidget* TfraMemberProperties::BuildAllFieldsPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabAllFields");
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    lblAllFields = new QLabel("All Fields", page);
    lblAllFields->setObjectName("lblAllFields");
    grdAllFields = new QTableWidget(kMemberGridRows, 2, page);
    grdAllFields->setObjectName("grdAllFields");
    grdAllFields->horizontalHeader()->hide();
    grdAllFields->verticalHeader()->hide();
    grdAllFields->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grdAllFields->horizontalHeader()->setStretchLastSection(true);
    grdAllFields->verticalHeader()->setDefaultSectionSize(grdAllFields->fontMetrics().height() + 6);
    grdAllFields->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdAllFields->setSelectionMode(QAbstractItemView::SingleSelection);
    grdAllFields->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    for (int row = 0; row < kMemberGridRows; ++row) {
        auto* caption = new QTableWidgetItem(MemberGridField(row).Caption);
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grdAllFields->setItem(row, 0, caption);
        auto* value = new QTableWidgetItem;
        value->setData(kRowRole, row);
        const MemberFieldKind kind = MemberGridField(row).Kind;
        value->setFlags(kind == MemberFieldKind::ReadOnly || kind == MemberFieldKind::Stars
                            ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        grdAllFields->setItem(row, 1, value);
    }
    grdAllFields->installEventFilter(this);
    column->addWidget(lblAllFields);
    column->addWidget(grdAllFields, 1);
    QObject::connect(grdAllFields, &QTableWidget::cellChanged, this,
                     [this](int row, int column) { GridEdited(row, column); });
    return page;
}

QWidget* TfraMemberProperties::BuildGroupsPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabGroups");
    auto* column = new QVBoxLayout(page);
    trvGroups = new TVtjvCheckTreeView(page);
    trvGroups->setObjectName("trvGroups");
    trvGroups->setHeaderHidden(true);
    trvGroups->SetCheckboxes(true);
    m_groupDelegate = new GroupCountDelegate(trvGroups);
    trvGroups->setItemDelegate(m_groupDelegate);
    trvGroups->viewport()->setMouseTracking(true);
    trvGroups->viewport()->installEventFilter(this);
    trvGroups->setContextMenuPolicy(Qt::CustomContextMenu);
    m_treeMouse = new GroupTreeMouse(*trvGroups, [this] { ReloadGroupTree(); });
    m_treeMouse->setParent(this);
    lblGroupCount = new QLabel(page);
    lblGroupCount->setObjectName("lblGroupCount");
    chkSendWelcome = new QCheckBox("Send Welcome Message", page);
    chkSendWelcome->setObjectName("chkSendWelcome");
    column->addWidget(trvGroups, 1);
    column->addWidget(lblGroupCount);
    column->addWidget(chkSendWelcome);
    QObject::connect(chkSendWelcome, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_editor.SetFlag(mfSendWelcome, on);
    });
    popGroups = new QMenu(this);
    QObject::connect(trvGroups, &TVtjvCheckTreeView::NodeCheckedChange, this, [this](TVtjvTreeNode* node) {
        if (m_filling || !node)
            return;
        const bool checked = trvGroups->IsNodeChecked(node);
        m_editor.SetGroupChecked(node->Id(), checked);
        if (checked && Instance<TAutomatedMessages>().SendWelcomeMessageForUnassignedGroups) {
            chkSendWelcome->setChecked(Instance<TAutomatedMessages>().AckManualEntries);
            chkSendWelcome->show();
            m_editor.WelcomeBoxShown = true;
            m_editor.SetFlag(mfSendWelcome, chkSendWelcome->isChecked());
        }
        UpdateGroupCountLabel(false);
    });
    QObject::connect(trvGroups, &QTreeWidget::itemClicked, this, [this] { UpdateGroupCountLabel(true); });
    QObject::connect(trvGroups, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        auto* node = static_cast<TVtjvTreeNode*>(item);
        const auto& edit = Instance<GroupCommandWindows>().EditGroup;
        if (!node || node->childCount() > 0 || !edit)
            return;
        const TDoubleOptInSettings& doubleOptIn = Instance<TDoubleOptInSettings>();
        CheckTreeGroupView view(*trvGroups);
        edit(node->Text(), &view,
             {.SubscribeDoubleOptIn = doubleOptIn.SubscribeDoubleOptIn,
              .UnsubscribeDoubleOptIn = doubleOptIn.UnsubscribeDoubleOptIn,
              .AllowMemberSending = Instance<TMemberSendingOptions>().AllowMemberSending});
        trvGroups->viewport()->update();
    });
    QObject::connect(trvGroups, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        popGroups->clear();
        if (Instance<TProgramSettings>().ShowAdvancedMenuItems) {
            QAction* join = popGroups->addAction("Change Join Date...", this, [this] { ChangeJoinDate(); });
            join->setObjectName("mnuChangeJoinDate");
            const TVtjvTreeNode* node = trvGroups->Selected();
            join->setEnabled(node && m_editor.EditedMemberId() > 0 &&
                             !GetMemberGroupJoinDate(m_editor.EditedMemberId(), node->Text()).IsZero());
        }
        if (!popGroups->isEmpty())
            popGroups->popup(trvGroups->viewport()->mapToGlobal(at));
    });
    return page;
}

QWidget* TfraMemberProperties::BuildCustomFieldsPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabCustomFields");
    auto* column = new QVBoxLayout(page);
    grdCustomFields = new QTableWidget(0, 2, page);
    grdCustomFields->setObjectName("grdCustomFields");
    grdCustomFields->setHorizontalHeaderLabels({"Field", "Value"});
    grdCustomFields->verticalHeader()->hide();
    grdCustomFields->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grdCustomFields->horizontalHeader()->setStretchLastSection(true);
    grdCustomFields->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCustomFields->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCustomFields->installEventFilter(this);
    column->addWidget(grdCustomFields);
    QObject::connect(grdCustomFields, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_filling || column != 1)
            return;
        m_editor.SetCustomFieldValue(row, grdCustomFields->item(row, 1)->text());
    });
    QObject::connect(grdCustomFields, &QTableWidget::cellDoubleClicked, this, [this] { EditCustomField(); });
    return page;
}

QWidget* TfraMemberProperties::BuildHistoryPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabHistory");
    auto* column = new QVBoxLayout(page);
    lvwHistory = new QTreeWidget(page);
    lvwHistory->setObjectName("lvwHistory");
    lvwHistory->setColumnCount(4);
    lvwHistory->setHeaderLabels({"Date", "History"});
    lvwHistory->setRootIsDecorated(false);
    lvwHistory->setColumnHidden(2, true);
    lvwHistory->setColumnHidden(3, true);
    lvwHistory->header()->resizeSection(0, 96 * logicalDpiX() / 96);
    lvwHistory->header()->setStretchLastSection(false);
    lvwHistory->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lvwHistory->installEventFilter(this);
    column->addWidget(lvwHistory);
    QObject::connect(lvwHistory, &QTreeWidget::itemDoubleClicked, this, [this] { OpenHistoryRow(); });
    QObject::connect(lvwHistory, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    return page;
}

QWidget* TfraMemberProperties::BuildSubscribeReportPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabSubscribeReport");
    auto* column = new QVBoxLayout(page);
    memSubscribeReport = new QPlainTextEdit(page);
    memSubscribeReport->setObjectName("memSubscribeReport");
    memSubscribeReport->setReadOnly(true);
    lnkEmailInformation = new TLinkLabel("E-mail Information to Member", page);
    lnkEmailInformation->setObjectName("lnkEmailInformation");
    column->addWidget(memSubscribeReport, 1);
    column->addWidget(lnkEmailInformation);
    QObject::connect(lnkEmailInformation, &TLinkLabel::Clicked, this, [this] { EmailInformation(); });
    return page;
}

QWidget* TfraMemberProperties::BuildMapPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabMap");
    auto* column = new QVBoxLayout(page);
    edtLocation = NewEdit(page, "edtLocation");
    lblMap = new QLabel(page);
    lblMap->setObjectName("lblMap");
    lblMap->setWordWrap(true);
    lblMap->setAlignment(Qt::AlignCenter);
    auto* open = new TLinkLabel("Show this location in your web browser", page);
    open->setObjectName("lnkShowMap");
    column->addWidget(Buddy("&Location:", edtLocation, page));
    column->addWidget(edtLocation);
    column->addWidget(lblMap, 1);
    column->addWidget(open);
    edtLocation->installEventFilter(this);
    open->setVisible(Instance<MemberWindowLinks>().ShowAddressOnMap != nullptr);
    QObject::connect(open, &TLinkLabel::Clicked, this, [this] {
        const QString location = edtLocation->text().trimmed();
        if (location.isEmpty()) {
            ShowInformation("You have not specified an address");
            return;
        }
        if (const auto& show = Instance<MemberWindowLinks>().ShowAddressOnMap)
            show(location);
    });
    return page;
}

QAction* TfraMemberProperties::MakeAction(const QString& name, const QString& caption, std::function<void()> run)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    m_actions.insert(name, action);
    return action;
}

void TfraMemberProperties::BuildActions()
{
    MakeAction("actPrint", "Print...", [this] { PrintRecord(); })->setIcon(QIcon::fromTheme("document-print"));
    MakeAction("actAddToContacts", "Add to Outlook Contacts...", [] {
        if (const auto& add = Instance<MemberWindowLinks>().AddToContacts)
            add();
    });
    MakeAction("actSaveToFile", "Save to File...", [this] { ExportRecord(ExportTarget::File, false); });
    MakeAction("actCopyAllToClipboard", "Copy All to Clipboard",
               [this] { ExportRecord(ExportTarget::Clipboard, false); });
    MakeAction("actSelectAll", "Select All", [this] {
        memSubscribeReport->selectAll();
        memSubscribeReport->setFocus();
    });
    const auto onEdit = [this](const char* slot) {
        return [this, slot] {
            if (QWidget* edit = ActiveEdit())
                QMetaObject::invokeMethod(edit, slot);
        };
    };
    MakeAction("actCut", "Cut", onEdit("cut"))->setIcon(QIcon::fromTheme("edit-cut"));
    MakeAction("actCopy", "Copy", [this] {
        if (pgcPages->currentIndex() == mpSubscribeReport) {
            memSubscribeReport->copy();
            return;
        }
        if (QWidget* edit = ActiveEdit())
            QMetaObject::invokeMethod(edit, "copy");
    })->setIcon(QIcon::fromTheme("edit-copy"));
    MakeAction("actPaste", "Paste", onEdit("paste"))->setIcon(QIcon::fromTheme("edit-paste"));
    MakeAction("actClear", "Clear", onEdit("clear"));
    MakeAction("actUndo", "Undo", onEdit("undo"))->setIcon(QIcon::fromTheme("edit-undo"));
    MakeAction("actEditCustomField", "Edit Field", [this] { EditCustomField(); });
    MakeAction("actClearCustomField", "Clear Field", [this] { ClearCustomField(); });
    MakeAction("actEditCustomFieldList", "Edit Field List", [this] {
        if (const auto& edit = Instance<MemberWindowLinks>().EditCustomFieldList) {
            edit();
            ShowCustomFields();
        }
    });
    MakeAction("actImportCustomFields", "Import Data", [this] { ImportCustomFields(); });
    MakeAction("actExportCustomFields", "Export Custom Fields", [this] { ExportRecord(ExportTarget::File, true); });
    for (auto [name, caption] :
         {std::pair{"actHistoryView", "View History"}, std::pair{"actHistoryEdit", "Edit History"},
          std::pair{"actHistoryViewMessage", "View Message..."},
          std::pair{"actHistoryViewSubscribe", "Subscribe Message"}})
        MakeAction(name, caption, [this] { OpenHistoryRow(); });
    MakeAction("actAddHistory", "Add History", [this] { AddHistory(); });
    MakeAction("actRemoveHistory", "Remove", [this] { RemoveHistoryRow(); });
    MakeAction("actShowSubscribeReport", "View Report", [this] { ToggleSubscribeReport(); })->setCheckable(true);

    // The shared popup menu of the grids and the history list.
    popGrid = new QMenu(this);
    popGrid->setObjectName("popGrid");
    const auto menuItem = [this](const char* action, const char* caption) {
        QAction* item = popGrid->addAction(caption);
        QObject::connect(item, &QAction::triggered, m_actions.value(action), &QAction::trigger);
        QObject::connect(popGrid, &QMenu::aboutToShow, item, [this, item, action] {
            QAction* source = m_actions.value(action);
            item->setVisible(source->isVisible());
            item->setEnabled(source->isEnabled());
        });
    };
    menuItem("actEditCustomField", "Edit Field...");
    menuItem("actClearCustomField", "Clear Field...");
    menuItem("actEditCustomFieldList", "Edit Custom Field List...");
    menuItem("actHistoryViewSubscribe", "View Subscribe Message...");
    menuItem("actHistoryEdit", "Edit History...");
    menuItem("actHistoryView", "View History...");
    menuItem("actHistoryViewMessage", "View Message...");
    menuItem("actAddHistory", "Add to History...");
    menuItem("actRemoveHistory", "Remove History...");
    menuItem("actShowSubscribeReport", "View Subscription Report...");
    QObject::connect(popGrid, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    for (QWidget* list : {static_cast<QWidget*>(grdCustomFields), static_cast<QWidget*>(lvwHistory)}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            UpdateActions();
            popGrid->popup(list->mapToGlobal(at));
        });
    }
    UpdateActions();
}

// Showing the editor's values.

void TfraMemberProperties::ShowEditor()
{
    m_filling = true;
    const MemberEditor& e = m_editor;
    edtEmail->setText(e.Text(mfEmail));
    edtFullName->setText(e.Text(mfFullName));
    edtGroupSummary->setText(e.GroupSummary());
    cmbTitle->setCurrentText(e.Text(mfTitle));
    edtFirstName->setText(e.Text(mfFirstName));
    edtLastName->setText(e.Text(mfLastName));
    edtCompany->setText(e.Text(mfCompany));
    edtPhone->setText(e.Text(mfPhone));
    edtMobile->setText(e.Text(mfMobile));
    edtFax->setText(e.Text(mfFax));
    dtpBirthday->SetChecked(!e.Birthday().IsZero());
    if (!e.Birthday().IsZero())
        dtpBirthday->setDate(e.Birthday().Date());
    const QString sex = TextToSex(e.Text(mfGender));
    cmbGender->setCurrentIndex(sex == "F" ? 0 : sex == "M" ? 1 : 2);
    cmbLanguage->setCurrentIndex(std::max(0, cmbLanguage->findData(e.Text(mfLanguage))));
    edtUserID->setText(e.Text(mfUserID));
    lblSubscriptionDate->setText(e.Text(mfSubscriptionDate));
    lblSubscriptionDate->setToolTip(e.SubscriptionHint());
    lblActivity->setText(e.Text(mfActivity));
    lblMessagesSent->setText(e.Text(mfMessagesSent));
    lblMessagesSent->setToolTip(e.Text(mfLastMessage));
    lblMessagesRead->setText(e.Text(mfMessagesRead));
    lblResponses->setText(e.Text(mfResponses));
    lblMemberSent->setText(e.Text(mfMemberSent));
    speBounceCount->setValue(e.BounceCount());
    lblLastBounce->setText(e.Text(mfLastBounce).isEmpty() ? QString() : Format("(Last on %s)", e.Text(mfLastBounce)));
    chkVacation->setChecked(e.Flag(mfVacation));
    chkVacation->setText(e.VacationCaption());
    chkSendRights->setChecked(e.Flag(mfSendRights));
    memNotes->setPlainText(e.Text(mfNotes));
    memAddress->setPlainText(QString(e.Text(mfAddress)).replace("\r\n", "\n"));
    edtCity->setText(e.Text(mfCity));
    edtState->setText(e.Text(mfState));
    edtZIP->setText(e.Text(mfZIP));
    cmbCountry->setCurrentText(e.Text(mfCountry));
    chkModifyAck->setChecked(e.Flag(mfSendAcknowledgement));
    chkModifyAck->hide();
    chkSendWelcome->setChecked(e.Flag(mfSendWelcome));
    chkSendWelcome->setVisible(e.WelcomeBoxShown);
    ShowGrid();
    ShowCustomFields();
    ShowIndicators();
    m_filling = false;
}

void TfraMemberProperties::ShowGrid()
{
    const bool filling = m_filling;
    m_filling = true;
    for (int row = 0; row < kMemberGridRows; ++row)
        ShowGridRow(row);
    m_filling = filling;
}

void TfraMemberProperties::ShowGridRow(int row)
{
    const bool filling = m_filling;
    m_filling = true;
    grdAllFields->item(row, 1)->setText(m_editingEnabled ? m_editor.GridText(row) : QString());
    m_filling = filling;
}

void TfraMemberProperties::ShowIndicators()
{
    const int level = m_editor.StarLevel();
    for (int i = 0; i < m_stars.size(); ++i) {
        m_stars[i]->setVisible(level > i);
        m_stars[i]->setToolTip(m_editor.StarHint());
    }
    imgRemoteAdmin->setVisible(m_editor.Flag(mfRemoteAdmin));
    imgVacation->setVisible(chkVacation->isChecked());
    imgUndeliverable->setVisible(m_editor.BounceCount() > 5);
}

void TfraMemberProperties::ShowCustomFields()
{
    const bool filling = m_filling;
    m_filling = true;
    const auto& fields = m_editor.CustomFields();
    grdCustomFields->setRowCount(static_cast<int>(fields.size()));
    for (int row = 0; row < fields.size(); ++row) {
        auto* name = new QTableWidgetItem(fields[row].first);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grdCustomFields->setItem(row, 0, name);
        grdCustomFields->setItem(row, 1, new QTableWidgetItem(fields[row].second));
    }
    m_filling = filling;
}

void TfraMemberProperties::ControlEdited(int field, const QString& text)
{
    if (m_filling)
        return;
    m_editor.SetText(field, text);
    if (field == mfAddress || field == mfCity || field == mfState || field == mfZIP || field == mfCountry)
        RefreshMap();
}

void TfraMemberProperties::GridEdited(int row, int column)
{
    if (m_filling || column != 1)
        return;
    m_editor.SetGridText(row, grdAllFields->item(row, 1)->text());
    // A date, star or yes/no row is written back in its normal form; an address row keeps what was typed.
    const MemberFieldKind kind = MemberGridField(row).Kind;
    if (kind != MemberFieldKind::Text)
        ShowGridRow(row);
    if (row == mfVacation)
        ShowIndicators();
    if (row == mfAddress || (row >= mfCity && row <= mfCountry))
        RefreshMap();
}

void TfraMemberProperties::ShowAckBox()
{
    const bool show = !m_compact && !m_editor.LoadedAddress().isEmpty() &&
                      edtEmail->text().trimmed() != m_editor.LoadedAddress() &&
                      Instance<TAutomatedMessages>().ModifyAcknowledgement;
    chkModifyAck->setVisible(show);
}

// Loading and saving.

void TfraMemberProperties::PrepareNewMember()
{
    m_editor.PrepareNewMember();
    m_historyLoaded = false;
    m_history.clear();
    lvwHistory->clear();
    ShowEditor();
    chkSendWelcome->setVisible(Instance<TAutomatedMessages>().SendWelcomeMessageForUnassignedGroups);
    m_editor.WelcomeBoxShown = Instance<TAutomatedMessages>().SendWelcomeMessageForUnassignedGroups;
    RefreshPageStates();
    RefreshMap();
}

void TfraMemberProperties::LoadMember()
{
    m_editor.LoadMember();
    m_historyLoaded = false;
    m_history.clear();
    lvwHistory->clear();
    ShowEditor();
    if (!Instance<TDatabaseSettings>().DisableHistory && pgcPages->currentIndex() == mpHistory &&
        m_editor.EditMode() != MemberEditor::NewCopy)
        LoadHistory();
    RefreshMap();
    RefreshPageStates();
}

bool TfraMemberProperties::SaveMember()
{
    // An edit that is still open in a grid counts.
    if (QWidget* editor = grdAllFields->focusWidget(); editor && grdAllFields->isAncestorOf(editor))
        grdAllFields->setCurrentCell(grdAllFields->currentRow(), 0);
    grdCustomFields->setCurrentCell(grdCustomFields->currentRow(), 0);
    if (trvGroups->topLevelItemCount() > 0)
        m_editor.GroupsShown();
    const bool saved = m_editor.SaveMember();
    // A merge may have filled empty fields and checked the other member's groups.
    m_filling = true;
    ShowEditor();
    if (m_editor.GroupState() != MemberEditor::GroupsNotLoaded)
        FillGroupTree();
    m_filling = false;
    if (saved) {
        m_historyLoaded = false;
        if (pgcPages->currentIndex() == mpHistory)
            LoadHistory();
        RefreshPageStates();
    }
    return saved;
}

void TfraMemberProperties::SetEditingEnabled(bool enabled)
{
    if (!m_compact)
        return;
    m_editingEnabled = enabled;
    for (int page : {mpSubscribeReport, mpHistory, mpCustomFields, mpGroups, mpMap})
        pgcPages->setTabVisible(
            page, enabled && (page != mpSubscribeReport || m_actions.value("actShowSubscribeReport")->isChecked()));
    grdAllFields->setEnabled(enabled);
    lblAllFields->setEnabled(enabled);
    pgcPages->setTabIcon(mpAllFields, PictureIcon(enabled ? 10 : 197));
    if (enabled)
        RefreshPageStates();
    ShowGrid();
}

// Pages.

int TfraMemberProperties::ActivePage() const
{
    return pgcPages->currentIndex();
}

bool TfraMemberProperties::IsPageShown(int page) const
{
    return pgcPages->isTabVisible(page);
}

void TfraMemberProperties::SetActivePage(int page)
{
    if (page >= 0 && page < pgcPages->count() && pgcPages->isTabVisible(page))
        pgcPages->setCurrentIndex(page);
}

void TfraMemberProperties::SaveActivePage()
{
    MemberFramePages& pages = Instance<MemberFramePages>();
    (m_compact ? pages.Compact : pages.Tabbed) = pgcPages->currentIndex();
}

void TfraMemberProperties::RestoreActivePage()
{
    const MemberFramePages& pages = Instance<MemberFramePages>();
    const int page = m_compact ? pages.Compact : pages.Tabbed;
    if (page >= 0 && page < pgcPages->count() && pgcPages->isTabVisible(page))
        pgcPages->setCurrentIndex(page);
    else
        pgcPages->setCurrentIndex(m_compact ? mpAllFields : mpGeneral);
    PageChanged(pgcPages->currentIndex());
}

void TfraMemberProperties::RefreshPageStates()
{
    const bool readReceipts = Instance<TMessageTrackingSettings>().AutomaticallyProcessReadReceipts;
    lblMessagesRead->setEnabled(readReceipts);
    lblMessagesReadCaption->setEnabled(readReceipts);
    const bool memberSending = Instance<TMemberSendingOptions>().AllowMemberSending;
    lblMemberSent->setEnabled(memberSending);
    lblMemberSentCaption->setEnabled(memberSending);
    chkSendRights->setEnabled(memberSending);
    pgcPages->setTabVisible(mpHistory,
                            m_editingEnabled && !Instance<TDatabaseSettings>().DisableHistory && !m_editor.IsNew());
    pgcPages->setTabVisible(mpSubscribeReport, false);
    m_actions.value("actShowSubscribeReport")->setChecked(false);
    if (pgcPages->currentIndex() == mpGroups)
        FillGroupTree();
    UpdateActions();
}

void TfraMemberProperties::RefreshMap()
{
    const bool shown = m_editor.HasMapLocation() && m_editingEnabled;
    if (!shown && pgcPages->currentIndex() == mpMap)
        pgcPages->setCurrentIndex(m_compact ? mpAllFields : mpGeneral);
    pgcPages->setTabVisible(mpMap, shown);
    edtLocation->setText(m_editor.MapLocation());
    lblMap->setText(m_editor.MapLocation().isEmpty() ? "You have not specified an address" : m_editor.MapLocation());
}

void TfraMemberProperties::PageChanged(int page)
{
    if (page == mpHistory && !m_historyLoaded)
        LoadHistory();
    else if (page == mpGroups && m_editor.GroupState() == MemberEditor::GroupsNotLoaded)
        FillGroupTree();
    else if (page == mpMap)
        RefreshMap();
    UpdateActions();
    if (OnPageChanged)
        OnPageChanged(page);
}

void TfraMemberProperties::FillGroupTree()
{
    const bool filling = m_filling;
    m_filling = true;
    QStringList ids;
    for (int id : m_editor.CheckedGroups())
        ids << QString::number(id);
    // A new member with nothing checked yet would read an empty list as the default group.
    FillGroupCheckTree(*trvGroups, ids.isEmpty() ? QStringLiteral("-1") : ids.join(','));
    // The tabbed presentation shows when the member joined each group.
    m_groupDelegate->JoinDateMemberId = m_compact ? 0 : m_editor.EditedMemberId();
    m_editor.GroupsShown();
    UpdateGroupCountLabel(false);
    m_filling = filling;
}

void TfraMemberProperties::ReloadGroupTree()
{
    FillGroupTree();
}

void TfraMemberProperties::UpdateGroupCountLabel(bool selected)
{
    const int count = trvGroups->CheckedCount();
    lblGroupCount->setText(
        Format(selected ? "%s Group%s Selected" : "%s Group%s", FormatThousands(count), count == 1 ? "" : "s"));
}

void TfraMemberProperties::ChangeJoinDate()
{
    const TVtjvTreeNode* node = trvGroups->Selected();
    if (!node || m_editor.EditedMemberId() <= 0)
        return;
    DateTime date = GetMemberGroupJoinDate(m_editor.EditedMemberId(), node->Text());
    if (!PromptForDate("Change Join Date", "Specify a Join Date for this member", date))
        return;
    SetMemberGroupJoinDate(m_editor.EditedMemberId(), node->Text(), date);
    trvGroups->viewport()->update();
}

// Commands.

QWidget* TfraMemberProperties::ActiveEdit() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(focus); line && !line->isReadOnly())
        return line;
    if (auto* text = qobject_cast<QPlainTextEdit*>(focus); text && !text->isReadOnly())
        return text;
    return nullptr;
}

bool TfraMemberProperties::HasActiveEditControl() const
{
    return ActiveEdit() != nullptr;
}

int TfraMemberProperties::SelectedHistoryRow() const
{
    const QTreeWidgetItem* item = lvwHistory->currentItem();
    return item ? lvwHistory->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

void TfraMemberProperties::UpdateActions()
{
    const int page = pgcPages->currentIndex();
    QWidget* edit = ActiveEdit();
    const auto* line = qobject_cast<QLineEdit*>(edit);
    const auto* text = qobject_cast<QPlainTextEdit*>(edit);
    const bool selection = (line && line->hasSelectedText()) || (text && text->textCursor().hasSelection());
    const bool hasText = (line && !line->text().isEmpty()) || (text && !text->toPlainText().isEmpty());
    const bool canUndo = (line && line->isUndoAvailable()) || (text && text->document()->isUndoAvailable());
    m_actions.value("actCut")->setEnabled(edit && selection);
    m_actions.value("actCopy")->setEnabled((edit && selection) || page == mpSubscribeReport);
    m_actions.value("actClear")->setEnabled(edit && hasText);
    m_actions.value("actPaste")->setEnabled(edit && !QApplication::clipboard()->text().isEmpty());
    m_actions.value("actUndo")->setEnabled(edit && canUndo);
    m_actions.value("actSelectAll")->setVisible(page == mpSubscribeReport);
    m_actions.value("actAddToContacts")
        ->setVisible(Instance<TEmailSoftwareSetting>().EmailSoftware == 1 &&
                     Instance<MemberWindowLinks>().AddToContacts != nullptr);
    const bool custom = page == mpCustomFields;
    const bool customRow = custom && grdCustomFields->currentRow() >= 0;
    m_actions.value("actEditCustomField")->setEnabled(customRow);
    m_actions.value("actClearCustomField")->setEnabled(customRow);
    m_actions.value("actEditCustomFieldList")->setEnabled(custom);
    m_actions.value("actEditCustomFieldList")->setVisible(Instance<MemberWindowLinks>().EditCustomFieldList != nullptr);
    m_actions.value("actImportCustomFields")->setEnabled(custom);
    m_actions.value("actExportCustomFields")->setEnabled(custom);

    const bool history = page == mpHistory || page == mpSubscribeReport;
    const int row = SelectedHistoryRow();
    const bool rowSelected = page == mpHistory && row >= 0 && row < m_history.size();
    m_actions.value("actAddHistory")->setEnabled(history);
    m_actions.value("actAddHistory")->setVisible(Instance<MainWindowDialogs>().ProvidesAddHistory());
    m_actions.value("actShowSubscribeReport")->setEnabled(history);
    m_actions.value("actShowSubscribeReport")->setChecked(pgcPages->isTabVisible(mpSubscribeReport));
    m_actions.value("actRemoveHistory")->setEnabled(rowSelected);
    const MemberHistoryItem::Kind kind = rowSelected ? m_history[row].RowKind() : MemberHistoryItem::Other;
    bool subscribe = false;
    bool subscribeStored = false;
    if (rowSelected && kind == MemberHistoryItem::Subscription && Instance<TDatabaseSettings>().SaveSubscribeMessages) {
        subscribe = true;
        subscribeStored = HasSubscribeMessage({{}, m_editor.Text(mfEmail)}, static_cast<int>(m_history[row].Reference));
    }
    const bool edit2 = kind == MemberHistoryItem::UserEntry;
    const bool message = kind == MemberHistoryItem::Message;
    m_actions.value("actHistoryViewSubscribe")->setVisible(subscribe);
    m_actions.value("actHistoryViewSubscribe")->setEnabled(subscribeStored);
    m_actions.value("actHistoryEdit")->setVisible(edit2);
    m_actions.value("actHistoryViewMessage")->setVisible(message);
    m_actions.value("actHistoryView")->setVisible(!subscribe && !edit2 && !message);
    for (const char* name : {"actHistoryEdit", "actHistoryViewMessage", "actHistoryView"})
        m_actions.value(name)->setEnabled(rowSelected);
}

void TfraMemberProperties::EditCustomField()
{
    const int row = grdCustomFields->currentRow();
    if (row < 0 || row >= m_editor.CustomFields().size()) {
        Beep();
        return;
    }
    const QString name = m_editor.CustomFields()[row].first;
    QString value = m_editor.CustomFields()[row].second;
    bool changed = false;
    if (GetCustomFieldType(name) == static_cast<int>(CustomFieldType::Date)) {
        changed = PromptToEditDate("Edit Custom Field", name, value);
    } else {
        changed = PromptToEditText("Edit Custom Field", name, false, value);
    }
    if (!changed)
        return;
    m_editor.SetCustomFieldValue(row, value);
    ShowCustomFields();
    grdCustomFields->setCurrentCell(row, 1);
}

void TfraMemberProperties::ClearCustomField()
{
    const int row = grdCustomFields->currentRow();
    if (row < 0 || row >= m_editor.CustomFields().size()) {
        Beep();
        return;
    }
    m_editor.SetCustomFieldValue(row, QString());
    ShowCustomFields();
}

void TfraMemberProperties::EditLongGridRow()
{
    const int row = grdAllFields->currentRow();
    if (row != mfAddress && row != mfNotes)
        return;
    QString text = m_editor.Text(row);
    text.replace("\r\n", "\n");
    if (!PromptToEditText(row == mfAddress ? "Edit Address" : "Edit Contact Notes", MemberGridField(row).Caption, true,
                          text))
        return;
    m_editor.SetText(row, text.replace('\n', "\r\n"));
    ShowGridRow(row);
    if (row == mfAddress)
        RefreshMap();
}

void TfraMemberProperties::ImportCustomFields()
{
    if (!Confirm(QStringLiteral("To batch assign data to your custom fields you need to specify a text file in the "
                                "format:\r\n\r\nFIELDNAME,DATA or FIELDNAME=DATA\r\n\r\nDo you want to continue?")))
        return;
    const QString path = PromptForOpenFile({.Title = "Specify Custom Field Import Filename",
                                            .Filter = "Text Files (*.csv, *.txt)|*.csv;*.txt|All Files (*.*)|*.*"});
    if (path.isEmpty())
        return;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EError(file.errorString());
        const CustomFieldImport import = ReadCustomFieldImport(QString::fromUtf8(file.readAll()));
        if (ApplyCustomFieldImport(m_editor, import) > 0)
            ShowCustomFields();
    } catch (const std::exception& error) {
        ShowError("An error was encountered importing your custom field data: " + ErrorText(error));
    }
}

void TfraMemberProperties::LoadHistory()
{
    lvwHistory->clear();
    m_history.clear();
    m_historyLoaded = true;
    try {
        m_history = LoadMemberHistory(m_editor.EditedMemberId());
    } catch (const std::exception& error) {
        ShowError("Error encountered while retrieving member history:\r\n\r\n" + ErrorText(error));
    }
    for (const MemberHistoryItem& item : m_history) {
        auto* row = new QTreeWidgetItem(lvwHistory, {"  " + ShortDateText(item.Date), item.Sentence,
                                                     QString::number(item.Index), QString::number(item.Reference)});
        row->setIcon(0, ListIcon(ImageList::Toolbar16, GetHistoryImageIndex(item.Code)));
        row->setToolTip(1, item.Sentence);
    }
    lvwHistory->resizeColumnToContents(0);
    lvwHistory->setColumnWidth(0, std::max(lvwHistory->columnWidth(0), 96 * logicalDpiX() / 96));
    if (!m_compact && lvwHistory->topLevelItemCount() > 0)
        lvwHistory->setCurrentItem(lvwHistory->topLevelItem(0));
    UpdateActions();
}

void TfraMemberProperties::OpenHistoryRow()
{
    const int row = SelectedHistoryRow();
    if (row < 0 || row >= m_history.size())
        return;
    const MemberHistoryItem item = m_history[row];
    switch (item.RowKind()) {
    case MemberHistoryItem::Subscription:
        ShowSubscribeMessage({{}, m_editor.Text(mfEmail)}, static_cast<int>(item.Reference));
        return;
    case MemberHistoryItem::UserEntry: {
        const auto& edit = Instance<MemberWindowLinks>().EditHistoryEntry;
        if (!edit) {
            ShowInformation(item.Sentence);
            return;
        }
        if (edit(item.Index))
            LoadHistory();
        return;
    }
    case MemberHistoryItem::Message: {
        const int sentLogId = static_cast<int>(item.Reference - 1000000);
        if (!LocateSentMessage(sentLogId)) {
            ShowInformation("The selected message is no longer available in the Sending Log.");
            return;
        }
        const int result = ShowLogMessageViewer(ViewedMessageSource::SentMessages, nullptr);
        if ((result == kViewerResend || result == kViewerFindResponses) && OnViewerResult)
            OnViewerResult(result);
        return;
    }
    case MemberHistoryItem::Other: ShowInformation(item.Sentence); return;
    }
}

void TfraMemberProperties::RemoveHistoryRow()
{
    const int row = SelectedHistoryRow();
    if (row < 0 || row >= m_history.size())
        return;
    if (DeleteHistoryItem(m_history[row].Index))
        LoadHistory();
}

void TfraMemberProperties::AddHistory()
{
    if (!Instance<MainWindowDialogs>().ProvidesAddHistory() || m_editor.EditedMemberId() <= 0)
        return;
    const AddHistoryChoice choice = Instance<MainWindowDialogs>().ShowAddHistoryDialog(
        "Add History", "Add a history entry for " + m_editor.Text(mfEmail), 14000);
    if (!choice.Accepted)
        return;
    AddToHistoryEx(m_editor.EditedMemberId(), {m_editor.Text(mfFullName), m_editor.Text(mfEmail)}, choice.Code,
                   choice.Comment, 0, choice.Date);
    LoadHistory();
}

void TfraMemberProperties::ToggleSubscribeReport()
{
    const bool show = !pgcPages->isTabVisible(mpSubscribeReport);
    if (show) {
        if (m_editor.EditedMemberId() > 0 && LocateMemberByID(m_editor.EditedMemberId(), true))
            memSubscribeReport->setPlainText(QString(GetMembershipDetails({}, true)).replace("\r\n", "\n"));
        pgcPages->setTabVisible(mpSubscribeReport, true);
        pgcPages->setCurrentIndex(mpSubscribeReport);
    } else {
        pgcPages->setTabVisible(mpSubscribeReport, false);
        SetActivePage(mpHistory);
    }
    UpdateActions();
}

void TfraMemberProperties::EmailInformation()
{
    const TSmtpAddress address{edtFullName->text(), edtEmail->text().trimmed()};
    if (address.Address.isEmpty()) {
        ShowInformation("This user does not have an e-mail addresss");
        return;
    }
    SendSubscriptionInformationAdvisory(address, memSubscribeReport->toPlainText());
    ShowInformation(Format("The Subscription Information for %s has been queued for delivery.", address.Address) +
                    "\r\n\r\nIt will be sent when you close this dialog.");
}

QString TfraMemberProperties::EmailText() const
{
    return m_compact ? m_editor.Text(mfEmail) : edtEmail->text();
}

QString TfraMemberProperties::PhoneText() const
{
    return m_editor.Text(mfPhone);
}

QString TfraMemberProperties::MobileText() const
{
    return m_editor.Text(mfMobile);
}

// Export.

QString TfraMemberProperties::RecordText(bool csv, bool customFieldsOnly)
{
    MemberRecordExport form{.Csv = csv, .CustomFieldsOnly = customFieldsOnly};
    if (!customFieldsOnly && !csv) {
        if (!m_historyLoaded && !m_editor.IsNew() && !Instance<TDatabaseSettings>().DisableHistory)
            LoadHistory();
        for (const MemberHistoryItem& item : m_history)
            form.History.append({ShortDateText(item.Date), item.Sentence});
    }
    form.SubscriptionShown = pgcPages->isTabVisible(mpSubscribeReport);
    form.SubscriptionDetails = memSubscribeReport->toPlainText();
    return MemberRecordText(m_editor, form);
}

void TfraMemberProperties::PrintRecord()
{
    if (pgcPages->currentIndex() == mpMap) {
        QPrinter printer;
        QPrintDialog setup(&printer, this);
        if (setup.exec() == QDialog::Accepted)
            m_pages[mpMap]->render(&printer);
        return;
    }
    ExportRecord(ExportTarget::Printer, false);
}

void TfraMemberProperties::ExportRecord(ExportTarget target, bool customFieldsOnly)
{
    try {
        QString path;
        bool csv = false;
        if (target == ExportTarget::File) {
            path = PromptForSaveFile({.Title = "Save Member Record",
                                      .Filter = "Text File (*.txt)|*.txt|CSV File (*.csv)|*.csv",
                                      .SuggestedName = m_editor.Text(mfEmail).section('@', 0, 0) + ".txt"});
            if (path.isEmpty())
                return;
            csv = path.endsWith(".csv", Qt::CaseInsensitive);
        }
        const QString text = RecordText(csv, customFieldsOnly);
        switch (target) {
        case ExportTarget::Clipboard: QApplication::clipboard()->setText(text); break;
        case ExportTarget::File: {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
                throw EError(file.errorString());
            break;
        }
        case ExportTarget::Printer: {
            QPrinter printer;
            QPrintDialog setup(&printer, this);
            if (setup.exec() != QDialog::Accepted)
                return;
            const QString name = m_editor.Text(mfFullName).trimmed();
            const QString title = "Member Record for " + (name.isEmpty() ? m_editor.Text(mfEmail)
                                                                         : name + " <" + m_editor.Text(mfEmail) + ">");
            printer.setDocName(title);
            const int copies = std::max(1, printer.copyCount());
            printer.setCopyCount(1);
            for (int copy = 0; copy < copies; ++copy)
                PrintLines(printer, text.split("\r\n"), font(), title);
            break;
        }
        }
    } catch (const std::exception&) {
        ShowError("An error was encountered exporting the member record.");
    }
}

// Keys.

QString TfraMemberProperties::SubscribeMessageGroupAt(const QPoint& point) const
{
    if (!Instance<TDatabaseSettings>().SaveSubscribeMessages || m_editor.EditedMemberId() <= 0 ||
        point.x() < trvGroups->viewport()->width() - 130)
        return {};
    const auto* node = static_cast<const TVtjvTreeNode*>(trvGroups->itemAt(point));
    if (!node || GetMemberGroupJoinDate(m_editor.EditedMemberId(), node->Text()).IsZero())
        return {};
    return node->Text();
}

bool TfraMemberProperties::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == trvGroups->viewport() &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QString group = SubscribeMessageGroupAt(mouse->position().toPoint());
        trvGroups->viewport()->setCursor(group.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && !group.isEmpty()) {
            ShowSubscribeMessageForGroupName({edtFullName->text(), m_editor.Text(mfEmail)}, group);
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool editKeys =
        (key->key() == Qt::Key_E && key->modifiers() == Qt::ControlModifier) ||
        ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::AltModifier);
    if (watched == grdAllFields && editKeys) {
        EditLongGridRow();
        return true;
    }
    if (watched == grdCustomFields && editKeys) {
        EditCustomField();
        return true;
    }
    if (watched == lvwHistory) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OpenHistoryRow();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            RemoveHistoryRow();
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && lvwHistory->topLevelItemCount() > 0 &&
            (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
            lvwHistory->setCurrentItem(
                lvwHistory->topLevelItem(key->key() == Qt::Key_Home ? 0 : lvwHistory->topLevelItemCount() - 1));
            return true;
        }
    }
    if (watched == edtLocation && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        lblMap->setText(edtLocation->text().trimmed().isEmpty() ? "You have not specified an address"
                                                                : edtLocation->text().trimmed());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
