/*
 * Creates the controls of the member frame, page by page, and ties them to the record being
 * edited. Each page builder returns a page without a parent and leaves the controls needed later
 * in the frame's fields. A user's change runs from the control's signal through ControlEdited,
 * GridEdited or a setter of m_editor; handlers that call a setter directly test m_filling first,
 * so that values put in by code do not count as edits. The pages have to exist before
 * BuildActions, which sets up the context menus of two of their lists.
 */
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
#include "ui/exchange/contacts_export_dialogs.h"
#include "ui/main/group_action_handlers.h"
#include "ui/members/custom_field_dialogs.h"
#include "ui/members/date_edit_dialog.h"
#include "ui/members/group_dialogs.h"
#include "ui/members/member_map.h"
#include "ui/members/member_properties_frame.h"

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

// The frame's header, pages and commands as they are built; what they do stands in the frame's own file.

namespace {

// Data role under which a value cell of the all fields grid carries its row number. It lies above
// Qt::UserRole, so it cannot collide with the roles Qt uses for text, flags or fonts.
constexpr int kRowRole = Qt::UserRole + 7;
// Split at the commas without trimming, so a space after a comma would become part of the next
// title.
constexpr const char* kDefaultTitles = "Dr.,Miss,Mr.,Mrs.,Ms.,Prof.";

QString SettingsIniPath()
{
    return GetSettingsIniFileName();
}

// Returns the titles offered in the title box, from the settings file. When the file has none, the
// built-in list is written there first, so later runs read it from the file and an edit made there
// takes effect when the General page is next built. Empty entries are dropped: "Dr.,,Mr." gives
// two titles.
QStringList DefaultTitles()
{
    IniFile ini(SettingsIniPath());
    QString titles = ini.ReadString("Defaults", "DefaultTitles", {});
    // A blank value counts as missing and is replaced by the defaults, so clearing the entry in
    // the file does not give an empty list.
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

// Makes a label for a value the user can mark with the mouse and copy, but not change.
QLabel* NewValueLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Makes a caption that belongs to a control. An ampersand in the caption marks the shortcut
// letter, and the buddy is what receives the focus: with "&E-mail:" Alt+E jumps to edtEmail.
// Without the buddy the ampersand would be drawn as plain text.
QLabel* Buddy(const QString& caption, QWidget* control, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(control);
    return label;
}

}  // namespace

// Builds the header into pnlHeader and returns nothing; the panel is a child of the frame but is
// not put into a layout here. edtEmail, edtFullName and edtGroupSummary stay null until this has
// run.
void TfraMemberProperties::BuildHeader()
{
    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName("pnlHeader");
    auto* grid = new QGridLayout(pnlHeader);
    grid->setContentsMargins(0, 0, 0, 4);
    edtEmail = NewEdit(pnlHeader, "edtEmail");
    chkModifyAck = new QCheckBox("Send acknowledgement message advising user of the change", pnlHeader);
    chkModifyAck->setObjectName("chkModifyAck");
    // A hidden widget takes no room in the grid layout, so row 1 stays closed between the e-mail
    // and the name until the box is shown.
    chkModifyAck->hide();
    chkSendAck = new QCheckBox("Send Acknowledgement", pnlHeader);
    chkSendAck->setObjectName("chkSendAck");
    chkSendAck->hide();
    edtFullName = NewEdit(pnlHeader, "edtFullName");
    edtGroupSummary = NewEdit(pnlHeader, "edtGroupSummary");
    // Display only: no signal of this edit is connected, so its text does not flow back to the
    // editor.
    edtGroupSummary->setReadOnly(true);
    grid->addWidget(Buddy("&E-mail:", edtEmail, pnlHeader), 0, 0);
    grid->addWidget(edtEmail, 0, 1);
    grid->addWidget(chkModifyAck, 1, 1);
    grid->addWidget(Buddy("Full &Name:", edtFullName, pnlHeader), 2, 0);
    grid->addWidget(edtFullName, 2, 1);
    grid->addWidget(Buddy("Groups:", edtGroupSummary, pnlHeader), 3, 0);
    grid->addWidget(edtGroupSummary, 3, 1);
    grid->setColumnStretch(1, 1);
    // textEdited fires for the user's input but not for setText, so loading a member does not come
    // through here. ControlEdited gets the new address before ShowAckBox runs.
    QObject::connect(edtEmail, &QLineEdit::textEdited, this, [this](const QString& text) {
        ControlEdited(mfEmail, text);
        ShowAckBox();
    });
    QObject::connect(edtFullName, &QLineEdit::textEdited, this,
                     [this](const QString& text) { ControlEdited(mfFullName, text); });
    // Unlike textEdited, toggled also fires when code calls setChecked, hence the test of
    // m_filling.
    QObject::connect(chkModifyAck, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_editor.SetFlag(mfSendAcknowledgement, on);
    });
}

// Builds the page of names, phones, counters, indicators and notes. The signals are connected at
// the end, after the boxes have been filled, so that building the page sends no edits to the
// editor. The caller has to take ownership of the returned page.
QWidget* TfraMemberProperties::BuildGeneralPage()
{
    auto* page = new QWidget;
    page->setObjectName("tabGeneral");
    auto* grid = new QGridLayout(page);
    cmbTitle = new QComboBox(page);
    cmbTitle->setObjectName("cmbTitle");
    cmbTitle->setEditable(true);
    cmbTitle->addItems(DefaultTitles());
    // Adding items to an empty combo box selects the first one. Without this line a member with no
    // title would start out as the first title in the list.
    cmbTitle->setCurrentIndex(-1);
    edtFirstName = NewEdit(page, "edtFirstName");
    edtLastName = NewEdit(page, "edtLastName");
    edtCompany = NewEdit(page, "edtCompany");
    edtPhone = NewEdit(page, "edtPhone");
    edtMobile = NewEdit(page, "edtMobile");
    dtpBirthday = new TDateTimePicker(page);
    dtpBirthday->setObjectName("dtpBirthday");
    dtpBirthday->setDisplayFormat(ShortDateFormat());
    // The check box lets the picker express a missing birthday, which a date edit alone cannot;
    // the handler further down reads it.
    dtpBirthday->SetShowCheckbox(true);
    cmbGender = new QComboBox(page);
    cmbGender->setObjectName("cmbGender");
    // The item text is what the user sees and the item data is the code that is passed on. The
    // blank item needs a code of its own, "U", which the handler turns into an empty value.
    cmbGender->addItem("Female", "F");
    cmbGender->addItem("Male", "M");
    cmbGender->addItem(QString(), "U");
    cmbLanguage = new QComboBox(page);
    cmbLanguage->setObjectName("cmbLanguage");
    QStringList codes;
    FillLanguageList(codes, true);
    // The blank first item has an empty code, so choosing it clears the language.
    cmbLanguage->addItem(QString(), QString());
    for (const QString& code : codes)
        cmbLanguage->addItem(LanguageCodeToName(code), code);
    edtUserID = NewEdit(page, "edtUserID");
    edtUserID->setReadOnly(true);

    // One running row number places everything on this page, so a row added here moves the later
    // ones down. The field pairs take rows 0 to 4, the counters and indicators 5, the check boxes
    // 6 and 7, the notes caption 8 and the notes 9.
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
    // A QSpinBox goes from 0 to 99 unless told otherwise and clamps what it is given, so a count
    // of 250 would turn into 99. With this range the clamp starts above 999999.
    speBounceCount->setRange(0, 999999);
    lblLastBounce = NewValueLabel(page, "lblLastBounce");
    auto* bounces = new QHBoxLayout;
    bounces->addWidget(speBounceCount);
    bounces->addWidget(lblLastBounce, 1);
    counters->addRow("Subscription date:", lblSubscriptionDate);
    counters->addRow("Member activity:", lblActivity);
    counters->addRow("Messages sent:", lblMessagesSent);
    // This caption and the one for the member's own messages are kept in fields, so that caption
    // and value can be shown or hidden as a pair. The other captions of the form are made by
    // addRow and not kept.
    lblMessagesReadCaption = new QLabel("Messages read:", page);
    counters->addRow(lblMessagesReadCaption, lblMessagesRead);
    counters->addRow("Responses:", lblResponses);
    lblMemberSentCaption = new QLabel("Member sent:", page);
    counters->addRow(lblMemberSentCaption, lblMemberSent);
    auto* bounceCaption = Buddy("Messages &returned:", speBounceCount, page);
    counters->addRow(bounceCaption, bounces);
    // Spans columns 0 to 2 and leaves column 3 of the same row to the indicator images.
    grid->addLayout(counters, row, 0, 1, 3);

    auto* indicators = new QVBoxLayout;
    indicators->setSpacing(6);
    // The stars are appended in order, so m_stars[0] is imgStar1 and m_stars[2] is imgStar3.
    // Because they are appended, the page may be built once per frame; a second run would leave
    // six entries.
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
    // Stars and images share one vertical layout, so the ones that are hidden leave no gap and the
    // visible ones close up.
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
    // Tab moves on to the next control instead of putting a tab character into the notes.
    memNotes->setTabChangesFocus(true);
    grid->addWidget(Buddy("N&otes:", memNotes, page), row++, 0, 1, 4);
    grid->addWidget(memNotes, row, 0, 1, 4);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // Connects a line edit to its member field. The inner lambda copies the field number, since
    // the parameter is gone by the time the signal fires.
    const auto edited = [this](QLineEdit* edit, int field) {
        QObject::connect(edit, &QLineEdit::textEdited, this,
                         [this, field](const QString& text) { ControlEdited(field, text); });
    };
    edited(edtFirstName, mfFirstName);
    edited(edtLastName, mfLastName);
    edited(edtCompany, mfCompany);
    edited(edtPhone, mfPhone);
    edited(edtMobile, mfMobile);
    // currentTextChanged covers both a title picked from the list and one typed in. It also fires
    // when code sets the text, so ControlEdited can be entered without a user's action.
    QObject::connect(cmbTitle, &QComboBox::currentTextChanged, this,
                     [this](const QString& text) { ControlEdited(mfTitle, text); });
    QObject::connect(cmbGender, &QComboBox::currentIndexChanged, this, [this] {
        const QString code = cmbGender->currentData().toString();
        // The blank item's "U" is passed on as an empty string, so choosing it clears the gender:
        // Female gives "F", Male gives "M", blank gives "".
        ControlEdited(mfGender, code == "U" ? QString() : code);
    });
    QObject::connect(cmbLanguage, &QComboBox::currentIndexChanged, this,
                     [this] { ControlEdited(mfLanguage, cmbLanguage->currentData().toString()); });
    // Serves both the date and the check box, because either one changes the result. A ticked
    // picker gives its date; an unticked one gives a default DateTime, meaning no birthday,
    // whatever date the picker still holds.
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
        // Stands outside the m_filling test, so the indicators also follow when the box is set
        // while a member is being loaded.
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

// Builds the page with the postal address and the fax number. As on the General page, the signals
// are connected after the country list is filled, so that filling it is not taken for an edit.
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
    // Editable, so a country that is not in the list can still be typed in or shown.
    cmbCountry->setEditable(true);
    QStringList countries;
    GetCountryList(countries);
    cmbCountry->addItems(countries);
    // Undoes the automatic selection of the first country, which would otherwise appear as the
    // address of a member without one.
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
    // The text control separates lines with a bare line feed, while the address is passed on with
    // carriage return and line feed: two lines "Flat 2" and "Main St" arrive as "Flat 2\r\nMain
    // St". Code that compares the control with the stored address has to allow for this.
    QObject::connect(memAddress, &QPlainTextEdit::textChanged, this,
                     [this] { ControlEdited(mfAddress, memAddress->toPlainText().replace('\n', "\r\n")); });
    for (const auto& entry : {std::pair{edtCity, mfCity}, std::pair{edtState, mfState}, std::pair{edtZIP, mfZIP},
                              std::pair{edtFax, mfFax}}) {
        // The handler needs its own copy of the field number, because entry refers to a temporary
        // list that is gone once the loop ends.
        const auto field = entry.second;
        QObject::connect(entry.first, &QLineEdit::textEdited, this,
                         [this, field](const QString& text) { ControlEdited(field, text); });
    }
    QObject::connect(cmbCountry, &QComboBox::currentTextChanged, this,
                     [this](const QString& text) { ControlEdited(mfCountry, text); });
    return page;
}

// Builds the grid that shows the member's fields one per row, caption left and value right. Row
// numbers are the link to the field table: row n is described by MemberGridField(n), so the rows
// must not be sorted or moved. The values are left empty here.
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
    // A double click, the platform's edit key or simply typing opens the in-place editor. A single
    // click just selects the row.
    grdAllFields->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    for (int row = 0; row < kMemberGridRows; ++row) {
        auto* caption = new QTableWidgetItem(MemberGridField(row).Caption);
        caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grdAllFields->setItem(row, 0, caption);
        auto* value = new QTableWidgetItem;
        value->setData(kRowRole, row);
        const MemberFieldKind kind = MemberGridField(row).Kind;
        // Fields of the kinds ReadOnly and Stars lack the editable flag, so none of the edit
        // triggers opens an editor on them; their rows can still be selected.
        value->setFlags(kind == MemberFieldKind::ReadOnly || kind == MemberFieldKind::Stars
                            ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        grdAllFields->setItem(row, 1, value);
    }
    grdAllFields->installEventFilter(this);
    column->addWidget(lblAllFields);
    column->addWidget(grdAllFields, 1);
    // cellChanged fires for a change made by code as well as by the user. Connecting it after the
    // loop keeps the creation of the cells away from GridEdited.
    QObject::connect(grdAllFields, &QTableWidget::cellChanged, this,
                     [this](int row, int column) { GridEdited(row, column); });
    return page;
}

// Builds the tree of groups with its count label and the welcome box. Checking a node goes
// straight to the editor, a double click opens the group's settings, and a right click offers the
// join date command.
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
    // Without tracking, mouse moves arrive only while a button is held. The filter sits on the
    // viewport because that is the widget of a scroll area that receives the mouse events.
    trvGroups->viewport()->setMouseTracking(true);
    trvGroups->viewport()->installEventFilter(this);
    trvGroups->setContextMenuPolicy(Qt::CustomContextMenu);
    m_treeMouse = new GroupTreeMouse(*trvGroups, [this] { ReloadGroupTree(); });
    // Makes the frame the owner, so the helper is deleted with it.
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
    // Passes a check or uncheck to the editor, and on a check may offer the welcome message.
    // Checks set while the tree is being filled are ignored, as they come from the record.
    // Unchecking a group leaves the welcome box as it is.
    QObject::connect(trvGroups, &TVtjvCheckTreeView::NodeCheckedChange, this, [this](TVtjvTreeNode* node) {
        if (m_filling || !node)
            return;
        const bool checked = trvGroups->IsNodeChecked(node);
        m_editor.SetGroupChecked(node->Id(), checked);
        if (checked && Instance<TAutomatedMessages>().SendWelcomeMessageForUnassignedGroups) {
            // The box starts from AckManualEntries at each newly checked group. If it already has
            // that state, setChecked emits no toggled signal and the handler above does not run;
            // the flag is therefore also set directly a few lines down.
            chkSendWelcome->setChecked(Instance<TAutomatedMessages>().AckManualEntries);
            chkSendWelcome->show();
            m_editor.WelcomeBoxShown = true;
            m_editor.SetFlag(mfSendWelcome, chkSendWelcome->isChecked());
        }
        UpdateGroupCountLabel(false);
    });
    QObject::connect(trvGroups, &QTreeWidget::itemClicked, this, [this] { UpdateGroupCountLabel(true); });
    // Opens the group's settings for a node without children; on a parent node it does nothing.
    // The cast relies on the tree holding nothing but TVtjvTreeNode items.
    QObject::connect(trvGroups, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        auto* node = static_cast<TVtjvTreeNode*>(item);
        if (!node || node->childCount() > 0)
            return;
        const TDoubleOptInSettings& doubleOptIn = Instance<TDoubleOptInSettings>();
        // The view lives on the stack and is handed over by address, so it is valid only while
        // EditGroupInTree runs.
        CheckTreeGroupView view(*trvGroups);
        EditGroupInTree(node->Text(), &view,
                        {.SubscribeDoubleOptIn = doubleOptIn.SubscribeDoubleOptIn,
                         .UnsubscribeDoubleOptIn = doubleOptIn.UnsubscribeDoubleOptIn,
                         .AllowMemberSending = Instance<TMemberSendingOptions>().AllowMemberSending});
        // Repaints the rows, since the dialog may have changed what the delegate draws for them.
        trvGroups->viewport()->update();
    });
    // Builds the menu afresh at each request, as the settings and the selected node may differ
    // from last time. clear() removes the previous entry, which would otherwise pile up. With the
    // advanced items switched off the menu stays empty and does not open.
    QObject::connect(trvGroups, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        popGroups->clear();
        if (Instance<TProgramSettings>().ShowAdvancedMenuItems) {
            QAction* join = popGroups->addAction("Change Join Date...", this, [this] { ChangeJoinDate(); });
            join->setObjectName("mnuChangeJoinDate");
            const TVtjvTreeNode* node = trvGroups->Selected();
            // Enabled only if the member has an id above 0 and a join date is found for the
            // selected group. The tests stop at the first failure, so no date is looked up without
            // a node or a member id.
            join->setEnabled(node && m_editor.EditedMemberId() > 0 &&
                             !GetMemberGroupJoinDate(m_editor.EditedMemberId(), node->Text()).IsZero());
        }
        if (!popGroups->isEmpty())
            popGroups->popup(trvGroups->viewport()->mapToGlobal(at));
    });
    return page;
}

// Builds the grid of custom fields with no rows yet. The row number is what the editor gets as the
// field's index, so the grid has to list the fields in the editor's order and must not be sorted.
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
        // Skips values put in while filling, and changes in column 0, which holds the field's
        // name.
        if (m_filling || column != 1)
            return;
        m_editor.SetCustomFieldValue(row, grdCustomFields->item(row, 1)->text());
    });
    QObject::connect(grdCustomFields, &QTableWidget::cellDoubleClicked, this, [this] { EditCustomField(); });
    return page;
}

// Builds the history list without rows. Opening a row and the state of the history commands both
// hang on the row that is current.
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
    // Columns 2 and 3 have no header text and stay hidden, so a row can carry data that the user
    // does not see.
    lvwHistory->setColumnHidden(2, true);
    lvwHistory->setColumnHidden(3, true);
    // Scales a width of 96 pixels with the screen: at 96 dpi it gives 96, at 144 dpi 96 * 144 / 96
    // = 144. The text column takes the rest of the width.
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
    // Read-only still lets the user select text, which the Select All and Copy commands depend on.
    memSubscribeReport->setReadOnly(true);
    lnkEmailInformation = new TLinkLabel("E-mail Information to Member", page);
    lnkEmailInformation->setObjectName("lnkEmailInformation");
    column->addWidget(memSubscribeReport, 1);
    column->addWidget(lnkEmailInformation);
    QObject::connect(lnkEmailInformation, &TLinkLabel::Clicked, this, [this] { EmailInformation(); });
    return page;
}

// Builds the map page. The location is not connected to the editor here, so typing another place
// changes what is looked up and not the member's address.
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
    QObject::connect(open, &TLinkLabel::Clicked, this, [this] {
        // A location of nothing but spaces counts as empty and brings the message instead of the
        // browser.
        const QString location = edtLocation->text().trimmed();
        if (location.isEmpty()) {
            ShowInformation("You have not specified an address");
            return;
        }
        ShowAddressOnMap(location);
    });
    return page;
}

// Creates a command, owned by the frame, and files it in m_actions under its name. The name is the
// key for Action() and for the popup menu, so it has to be unique: a second command with the same
// name would take the first one's place in the table.
QAction* TfraMemberProperties::MakeAction(const QString& name, const QString& caption, std::function<void()> run)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    QObject::connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    m_actions.insert(name, action);
    return action;
}

// Creates the commands first and the popup menu after them, because each menu entry looks up its
// command by name while it is being made. The final UpdateActions gives the commands their states
// before a member is loaded.
void TfraMemberProperties::BuildActions()
{
    MakeAction("actPrint", "Print...", [this] { PrintRecord(); })->setIcon(QIcon::fromTheme("document-print"));
    MakeAction("actAddToContacts", "Add to Outlook Contacts...", [] { ShowOutlookContactsExport(true); });
    MakeAction("actSaveToFile", "Save to File...", [this] { ExportRecord(ExportTarget::File, false); });
    MakeAction("actCopyAllToClipboard", "Copy All to Clipboard",
               [this] { ExportRecord(ExportTarget::Clipboard, false); });
    // Works on the subscribe report whichever control has the focus, and moves the focus there so
    // that the keyboard acts on the selection.
    MakeAction("actSelectAll", "Select All", [this] {
        memSubscribeReport->selectAll();
        memSubscribeReport->setFocus();
    });
    // Makes a handler that calls a slot by name on the edit that is active when the command runs.
    // Calling by name lets one handler serve QLineEdit and QPlainTextEdit, which share these slots
    // but no common base that declares them. With no active edit nothing happens. Note that
    // "clear" empties the whole edit, not just the selection.
    const auto onEdit = [this](const char* slot) {
        return [this, slot] {
            if (QWidget* edit = ActiveEdit())
                QMetaObject::invokeMethod(edit, slot);
        };
    };
    MakeAction("actCut", "Cut", onEdit("cut"))->setIcon(QIcon::fromTheme("edit-cut"));
    MakeAction("actCopy", "Copy", [this] {
        // The report is copied from directly, without asking for the active edit. The comparison
        // takes the tab index for the page number, so the tabs have to stand in the order of
        // MemberPage, with the report at index 6.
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
        ShowCustomFieldListDialog();
        // Fills the grid again after the dialog, since fields may have been added, renamed or
        // removed.
        ShowCustomFields();
    });
    MakeAction("actImportCustomFields", "Import Data", [this] { ImportCustomFields(); });
    MakeAction("actExportCustomFields", "Export Custom Fields", [this] { ExportRecord(ExportTarget::File, true); });
    // The four commands run the same method, which works out from the selected row what to open.
    // They are separate so that each can have its own caption and be shown or enabled on its own.
    for (auto [name, caption] :
         {std::pair{"actHistoryView", "View History"}, std::pair{"actHistoryEdit", "Edit History"},
          std::pair{"actHistoryViewMessage", "View Message..."},
          std::pair{"actHistoryViewSubscribe", "Subscribe Message"}})
        MakeAction(name, caption, [this] { OpenHistoryRow(); });
    MakeAction("actAddHistory", "Add History", [this] { AddHistory(); });
    MakeAction("actRemoveHistory", "Remove", [this] { RemoveHistoryRow(); });
    // Qt flips the check mark before the handler runs, and the handler is not given the new state,
    // so ToggleSubscribeReport has to determine it by itself.
    MakeAction("actShowSubscribeReport", "View Report", [this] { ToggleSubscribeReport(); })->setCheckable(true);

    // The shared popup menu of the grids and the history list.
    popGrid = new QMenu(this);
    popGrid->setObjectName("popGrid");
    // Adds a menu entry with its own caption that stands in for a command: choosing it triggers
    // the command, and each time the menu opens it takes over the command's visibility and enabled
    // state. The name must already be in m_actions, as the pointer found there is used without a
    // test for null.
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
            // Has to come before popup. The entries copy their states when the menu is about to
            // show, and the UpdateActions connected to that same signal runs after them, because
            // Qt calls handlers in the order they were connected. This call is what gives the
            // entries current states to copy.
            UpdateActions();
            popGrid->popup(list->mapToGlobal(at));
        });
    }
    UpdateActions();
}
