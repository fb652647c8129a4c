/*
 * Shows one member's record on tabbed pages and carries the user's edits into m_editor, which
 * holds the values and does the loading and saving. ShowEditor and its helpers copy values into
 * the controls; ControlEdited and GridEdited carry them back, and m_filling keeps the program's
 * own writes from counting as edits. The presentation is fixed at construction: tabbed with a
 * header and a control per field, or compact with a grid of all fields. History and groups are
 * read when first needed. UpdateActions derives the state of the commands from the page, focus and
 * selection.
 */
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
#include "ui/history/history_add_dialog.h"
#include "ui/main/group_action_handlers.h"
#include "ui/members/date_edit_dialog.h"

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

// The order matters: the pages must exist before findChildren can reach their edits, and
// BuildActions must run before anything that can call UpdateActions, which looks the actions up by
// name and uses them without a null check.
TfraMemberProperties::TfraMemberProperties(QWidget* panel, bool compact, std::function<void()> changed)
    : QWidget(panel), m_compact(compact), m_changed(std::move(changed))
{
    setObjectName("fraMemberProperties");
    // The owner hears of a change only when the user made it: changes raised while controls are
    // being filled, or while editing is switched off, are dropped here.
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
    // A page's position in this list is its tab index and also its page constant, as in
    // m_pages[mpMap]. The captions and icons below run in the same order, so a new page has to be
    // added at the same place in all of them. Hiding a tab does not shift the indexes of the
    // others.
    m_pages = {BuildGeneralPage(),      BuildAddressPage(), BuildAllFieldsPage(),       BuildGroupsPage(),
               BuildCustomFieldsPage(), BuildHistoryPage(), BuildSubscribeReportPage(), BuildMapPage()};
    static const char* kCaptions[] = {"General",       "Address", "All Fields",       "Groups",
                                      "Custom Fields", "History", "Subscribe Report", "Map"};
    static const int kIcons[] = {-1, -1, 188, 95, 196, 78, -1, 45};
    for (int page = 0; page < m_pages.size(); ++page) {
        // In the compact presentation a page with an icon shows only that, with its caption as the
        // tooltip; a page whose icon is -1 keeps its text.
        const int at = pgcPages->addTab(m_pages[page], compact && kIcons[page] >= 0 ? QString() : kCaptions[page]);
        if (kIcons[page] >= 0)
            pgcPages->setTabIcon(at, PictureIcon(kIcons[page]));
        pgcPages->setTabToolTip(at, kCaptions[page]);
    }
    BuildActions();
    // Cut, Copy, Paste and Undo depend on selection, text and clipboard, so each of these signals
    // recomputes them and tells the owner. A mere change of focus, connected below, refreshes this
    // frame's actions without calling OnEditStateChanged.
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
    // Connected after the tabs above have been hidden, so that a change of the current tab during
    // construction does not run PageChanged.
    QObject::connect(pgcPages, &QTabWidget::currentChanged, this, [this](int page) { PageChanged(page); });
    if (compact)
        m_editor.SetEditMode(MemberEditor::EditCurrent);
}

TfraMemberProperties::~TfraMemberProperties() = default;

// The new frame is a child of the panel, which therefore deletes it. A layout is made only for a
// panel without one; in a panel that already has a layout the caller has to place the frame.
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

// Showing the editor's values.

void TfraMemberProperties::ShowEditor()
{
    // Setting a control's value fires the same signals as typing. While this flag is up,
    // ControlEdited and GridEdited return at once, so the values being shown are not written back
    // to the editor one by one.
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
    // A zero birthday only clears the check mark; the picker keeps whatever date it had, since
    // there is no date to give it.
    dtpBirthday->SetChecked(!e.Birthday().IsZero());
    if (!e.Birthday().IsZero())
        dtpBirthday->setDate(e.Birthday().Date());
    const QString sex = TextToSex(e.Text(mfGender));
    cmbGender->setCurrentIndex(sex == "F" ? 0 : sex == "M" ? 1 : 2);
    // findData returns -1 for a language that is not in the list, and the first entry is then
    // selected instead of leaving the box blank.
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
    // The box gets its value here but stays hidden; ShowAckBox decides whether it appears, by
    // comparing the typed address with the loaded one.
    chkModifyAck->setChecked(e.Flag(mfSendAcknowledgement));
    chkModifyAck->hide();
    chkSendWelcome->setChecked(e.Flag(mfSendWelcome));
    chkSendWelcome->setVisible(e.WelcomeBoxShown);
    ShowGrid();
    ShowCustomFields();
    ShowIndicators();
    // Ends the filling state whatever it was on entry. The helpers called above put back the value
    // they found instead, which is why they can run in the middle of this method without ending it
    // early.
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

// While editing is switched off the value column is blanked, so the grid does not go on showing a
// member that cannot be edited. The flag is saved and restored because the method runs both by
// itself, after an edit, and inside ShowGrid.
void TfraMemberProperties::ShowGridRow(int row)
{
    const bool filling = m_filling;
    m_filling = true;
    grdAllFields->item(row, 1)->setText(m_editingEnabled ? m_editor.GridText(row) : QString());
    m_filling = filling;
}

// Stars are filled from the left: level 3 shows those at index 0, 1 and 2 and hides the rest. The
// undeliverable mark needs more than five bounces, so it first appears at six.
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

// Rows are written in the order of the editor's list, and EditCustomField and ClearCustomField use
// the grid's row as an index into that list. Sorting the grid by itself would make them change the
// wrong field. The name cells lack the editable flag, so only values can be typed over.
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

// Takes a change from a single control into the editor. The parts of the postal address also
// decide whether the map page is offered and what it shows, so a change to one of them refreshes
// it straight away.
void TfraMemberProperties::ControlEdited(int field, const QString& text)
{
    if (m_filling)
        return;
    m_editor.SetText(field, text);
    if (field == mfAddress || field == mfCity || field == mfState || field == mfZIP || field == mfCountry)
        RefreshMap();
}

// Row numbers of the grid are the same as the field constants, which is why a row can be compared
// with mfVacation or mfAddress. Only column 1 holds values; changes to the caption column are
// ignored.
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
    // City to country is tested as a range, so those constants have to stay next to each other,
    // with no unrelated field between them.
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
    // Must follow ShowEditor, which sets this box from the editor's WelcomeBoxShown. The setting
    // is then stored in that field as well, so that a later ShowEditor, such as the one after
    // saving, keeps the box as it is here.
    chkSendWelcome->setVisible(Instance<TAutomatedMessages>().SendWelcomeMessageForUnassignedGroups);
    m_editor.WelcomeBoxShown = Instance<TAutomatedMessages>().SendWelcomeMessageForUnassignedGroups;
    RefreshPageStates();
    RefreshMap();
}

// Drops the previous member's history before anything is shown. It is normally read again when the
// user opens the history page.
void TfraMemberProperties::LoadMember()
{
    m_editor.LoadMember();
    m_historyLoaded = false;
    m_history.clear();
    lvwHistory->clear();
    ShowEditor();
    // With the history page already in front no page change will come to trigger the reading, so
    // it is done here. A member being copied is left out.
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
    // Moving to the name column, which cannot be edited, closes an open cell editor and so commits
    // its text before the editor saves.
    grdCustomFields->setCurrentCell(grdCustomFields->currentRow(), 0);
    if (trvGroups->topLevelItemCount() > 0)
        m_editor.GroupsShown();
    const bool saved = m_editor.SaveMember();
    // A merge may have filled empty fields and checked the other member's groups.
    m_filling = true;
    // Runs after a failed save too, so the controls match the editor in either case. The group
    // tree is refilled only if the groups had been loaded; otherwise it waits until its page is
    // opened.
    ShowEditor();
    if (m_editor.GroupState() != MemberEditor::GroupsNotLoaded)
        FillGroupTree();
    m_filling = false;
    if (saved) {
        // The saved changes may have added history entries, so what was read before no longer
        // counts. It is read again now if the page is in front, otherwise when it is next opened.
        m_historyLoaded = false;
        if (pgcPages->currentIndex() == mpHistory)
            LoadHistory();
        RefreshPageStates();
    }
    return saved;
}

// Has an effect only in the compact presentation; the tabbed one ignores the call.
void TfraMemberProperties::SetEditingEnabled(bool enabled)
{
    if (!m_compact)
        return;
    m_editingEnabled = enabled;
    // First shows or hides these pages as a group. When enabling, RefreshPageStates has to come
    // afterwards, because it hides the history page again for a new member or when history is
    // disabled.
    for (int page : {mpSubscribeReport, mpHistory, mpCustomFields, mpGroups, mpMap})
        pgcPages->setTabVisible(
            page, enabled && (page != mpSubscribeReport || m_actions.value("actShowSubscribeReport")->isChecked()));
    grdAllFields->setEnabled(enabled);
    lblAllFields->setEnabled(enabled);
    pgcPages->setTabIcon(mpAllFields, PictureIcon(enabled ? 10 : 197));
    if (enabled)
        RefreshPageStates();
    // ShowGridRow looks at m_editingEnabled, so this either fills the value column or blanks it.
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

// A request for a hidden or non-existent page is ignored and the current page stays, so callers
// need not check first.
void TfraMemberProperties::SetActivePage(int page)
{
    if (page >= 0 && page < pgcPages->count() && pgcPages->isTabVisible(page))
        pgcPages->setCurrentIndex(page);
}

// The two presentations remember their page separately, because their sets of visible tabs differ.
// The record is reached through Instance and not kept in the frame, so another frame can pick it
// up with RestoreActivePage.
void TfraMemberProperties::SaveActivePage()
{
    MemberFramePages& pages = Instance<MemberFramePages>();
    (m_compact ? pages.Compact : pages.Tabbed) = pgcPages->currentIndex();
}

void TfraMemberProperties::RestoreActivePage()
{
    const MemberFramePages& pages = Instance<MemberFramePages>();
    const int page = m_compact ? pages.Compact : pages.Tabbed;
    // The remembered page may be hidden for the present member, as the map is without a location.
    // The first page that the presentation always offers is used then.
    if (page >= 0 && page < pgcPages->count() && pgcPages->isTabVisible(page))
        pgcPages->setCurrentIndex(page);
    else
        pgcPages->setCurrentIndex(m_compact ? mpAllFields : mpGeneral);
    // The tab widget reports only real changes, so a page that was already current would not get
    // its data without this call. When the page did change, PageChanged runs twice for the one
    // switch and has to tolerate that, as does OnPageChanged.
    PageChanged(pgcPages->currentIndex());
}

// Brings the pages in line with the current settings and member. The subscribe report is closed
// each time, since its text belongs to the member it was opened for; the group tree is refilled
// only if it is in front.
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

// Leaves the map page before hiding it, so that the choice of the next page is made here and not
// by the tab widget. That switch runs PageChanged for another page, so it does not lead back into
// this method.
void TfraMemberProperties::RefreshMap()
{
    const bool shown = m_editor.HasMapLocation() && m_editingEnabled;
    if (!shown && pgcPages->currentIndex() == mpMap)
        pgcPages->setCurrentIndex(m_compact ? mpAllFields : mpGeneral);
    pgcPages->setTabVisible(mpMap, shown);
    edtLocation->setText(m_editor.MapLocation());
    lblMap->setText(m_editor.MapLocation().isEmpty() ? "You have not specified an address" : m_editor.MapLocation());
}

// Loads data on demand: history and groups are read the first time their page comes up and then
// kept until something marks them as not loaded. This spares the database reads for pages that the
// user does not open.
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
    // Held up while the tree is filled, so that a modification reported by the editor meanwhile
    // does not reach the owner as a user's change.
    m_filling = true;
    // The tree takes its checked groups as a list of ids in text form: groups 3 and 7 give "3,7".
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

// Gives "1 Group", "2 Groups" or, with selected set, "2 Groups Selected"; zero takes the plural.
// The count is that of the checked groups in both forms.
void TfraMemberProperties::UpdateGroupCountLabel(bool selected)
{
    const int count = trvGroups->CheckedCount();
    lblGroupCount->setText(
        Format(selected ? "%s Group%s Selected" : "%s Group%s", FormatThousands(count), count == 1 ? "" : "s"));
}

// Works on the member's id and the group's name and does not go through m_editor, so a member
// without an id yet is passed over. The repaint at the end is needed because the date is drawn by
// the tree's delegate and no item has changed.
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
    // Finds the text control that the edit commands apply to: one inside this frame that has the
    // focus and is not read-only. A cell being edited in a grid counts too, as its editor is a
    // line edit. Null means that there is nothing to act on.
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

// The position in the list is also the index into m_history, because LoadHistory adds the rows in
// that order. Gives -1 without a current row; callers check against the size of m_history as well.
int TfraMemberProperties::SelectedHistoryRow() const
{
    const QTreeWidgetItem* item = lvwHistory->currentItem();
    return item ? lvwHistory->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

void TfraMemberProperties::UpdateActions()
{
    const int page = pgcPages->currentIndex();
    QWidget* edit = ActiveEdit();
    // With no active edit both casts give null, and selection, hasText and canUndo all come out
    // false.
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
    m_actions.value("actAddToContacts")->setVisible(Instance<TEmailSoftwareSetting>().EmailSoftware == 1);
    const bool custom = page == mpCustomFields;
    const bool customRow = custom && grdCustomFields->currentRow() >= 0;
    m_actions.value("actEditCustomField")->setEnabled(customRow);
    m_actions.value("actClearCustomField")->setEnabled(customRow);
    m_actions.value("actEditCustomFieldList")->setEnabled(custom);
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
    // Without a selected row the kind falls back to Other. Together with the tests below this
    // leaves exactly one of the four open commands visible: a user entry shows actHistoryEdit, a
    // message actHistoryViewMessage, and with nothing selected actHistoryView is visible but
    // disabled.
    const MemberHistoryItem::Kind kind = rowSelected ? m_history[row].RowKind() : MemberHistoryItem::Other;
    bool subscribe = false;
    bool subscribeStored = false;
    // This method runs on every change of focus, text or selection, so the lookup of the stored
    // message is made only for a selected subscription row and only if such messages are kept.
    // With the setting off, the row gets the plain view command.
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
    // A copy that the prompt edits; the editor is given the new value only after the user accepts.
    // The type of the field, looked up by name, decides between the date prompt and the text
    // prompt.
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

// Opens a larger editor for the two fields that can have several lines; on other rows it does
// nothing.
void TfraMemberProperties::EditLongGridRow()
{
    const int row = grdAllFields->currentRow();
    if (row != mfAddress && row != mfNotes)
        return;
    QString text = m_editor.Text(row);
    // The prompt works with plain newlines, the stored text with carriage return and newline. Both
    // conversions are needed: without this one, the replacement on the way back would turn "\r\n"
    // into "\r\r\n".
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
        // The file is read as UTF-8. The values go into the editor, and the grid is rebuilt only
        // if at least one was applied.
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
    // Set before reading, so that a failed read shows its message once and leaves the list empty,
    // instead of being tried again each time the page is opened.
    m_historyLoaded = true;
    try {
        m_history = LoadMemberHistory(m_editor.EditedMemberId());
    } catch (const std::exception& error) {
        ShowError("Error encountered while retrieving member history:\r\n\r\n" + ErrorText(error));
    }
    // One row per entry in the order of m_history; SelectedHistoryRow depends on that, so the list
    // must not be sorted apart from it.
    for (const MemberHistoryItem& item : m_history) {
        auto* row = new QTreeWidgetItem(lvwHistory, {"  " + ShortDateText(item.Date), item.Sentence,
                                                     QString::number(item.Index), QString::number(item.Reference)});
        row->setIcon(0, ListIcon(ImageList::Toolbar16, GetHistoryImageIndex(item.Code)));
        row->setToolTip(1, item.Sentence);
    }
    lvwHistory->resizeColumnToContents(0);
    // Keeps the date column at least 96 pixels wide at 96 dpi, growing with the screen: 144 pixels
    // at 144 dpi.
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
    // A copy, because LoadHistory clears and refills m_history, which would leave a reference
    // dangling.
    const MemberHistoryItem item = m_history[row];
    switch (item.RowKind()) {
    case MemberHistoryItem::Subscription:
        ShowSubscribeMessage({{}, m_editor.Text(mfEmail)}, static_cast<int>(item.Reference));
        return;
    case MemberHistoryItem::UserEntry: {
        if (PromptToEditHistoryEntry(QApplication::activeWindow(), item.Index))
            LoadHistory();
        return;
    }
    case MemberHistoryItem::Message: {
        // Message entries store the id in the Sending Log with 1000000 added: a reference of
        // 1000042 stands for log entry 42. The entry may have been removed from the log since,
        // hence the check before the viewer opens.
        const int sentLogId = static_cast<int>(item.Reference - 1000000);
        if (!LocateSentMessage(sentLogId)) {
            ShowInformation("The selected message is no longer available in the Sending Log.");
            return;
        }
        const int result = ShowLogMessageViewer(ViewedMessageSource::SentMessages, nullptr);
        // These two results ask for work outside this frame, so they are passed to the owner; the
        // viewer's other results need nothing further here.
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
    // Deletes by the entry's own Index and not by its row number. The list is read again only if
    // something was deleted, which also brings rows and m_history back in step.
    if (DeleteHistoryItem(m_history[row].Index))
        LoadHistory();
}

void TfraMemberProperties::AddHistory()
{
    if (!Instance<MainWindowDialogs>().ProvidesAddHistory() || m_editor.EditedMemberId() <= 0)
        return;
    const AddHistoryChoice choice = Instance<MainWindowDialogs>().ShowAddHistoryDialog(
        "Add History", "Add a history entry for " + m_editor.Text(mfEmail),
        HistoryCode::CustomerContactTelephoneSuccess);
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
        // The record has to be located first, since GetMembershipDetails is not given the member's
        // id here.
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
    // Takes name and address from the controls, and the message carries the report as it now
    // stands in its page.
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
    // The header with edtEmail is hidden in the compact presentation, where the address is typed
    // in the grid and goes to the editor.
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
    // Only the full text record includes history. It may not have been read yet if the user never
    // opened that page, so it is loaded now; a CSV file or a list of custom fields skips the work.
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
    // The map page is printed as a picture of the widget; from every other page the member's
    // record is printed as text.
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
            // The ending of the chosen name decides the format, not the filter picked in the
            // dialog; anything other than .csv is written as text.
            csv = path.endsWith(".csv", Qt::CaseInsensitive);
        }
        const QString text = RecordText(csv, customFieldsOnly);
        switch (target) {
        case ExportTarget::Clipboard: QApplication::clipboard()->setText(text); break;
        case ExportTarget::File: {
            // QSaveFile writes to a temporary file and replaces the target only in commit, so a
            // failed export leaves an existing file as it was.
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
            // The copies are printed by the loop below, so the printer's own count is set back to
            // one first. Otherwise a request for three could give three jobs of three copies each.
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
    // Only the rightmost 130 pixels of the tree count, so with a viewport 400 wide x must be at
    // least 270. An empty result means that there is nothing to open at this point, and
    // eventFilter uses it both for the cursor and for the click.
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
    // Mouse events of a tree arrive at its viewport, while its key events arrive at the widget
    // itself, so the two are told apart by the watched object.
    if (watched == trvGroups->viewport() &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QString group = SubscribeMessageGroupAt(mouse->position().toPoint());
        trvGroups->viewport()->setCursor(group.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // A left click on a join date is consumed here, so it opens the message without also
        // selecting or checking the group. Other mouse events go on to the tree.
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
    // The key is consumed even on a row that has no larger editor, so the grid does not treat it
    // as typing.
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
        // Jumps to the first or last entry. An empty list is excluded because there would be no
        // item to make current.
        if (key->modifiers() == Qt::ControlModifier && lvwHistory->topLevelItemCount() > 0 &&
            (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
            lvwHistory->setCurrentItem(
                lvwHistory->topLevelItem(key->key() == Qt::Key_Home ? 0 : lvwHistory->topLevelItemCount() - 1));
            return true;
        }
    }
    // Changes only the text shown on the map page; the member's address stays as it is, and the
    // next RefreshMap puts it back. Consuming the key also keeps Enter from reaching the default
    // button of the surrounding dialog.
    if (watched == edtLocation && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        lblMap->setText(edtLocation->text().trimmed().isEmpty() ? "You have not specified an address"
                                                                : edtLocation->text().trimmed());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
