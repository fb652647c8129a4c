#include "ui/sending/task_recipients_page.h"

#include "app/main_window_services.h"
#include "database/current_member.h"
#include "database/data_module.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/smtp_address.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "sending/recipient_export.h"
#include "sending/recipient_table.h"
#include "ui/controls/ask_email_dialog.h"
#include "ui/controls/ask_email_list_dialog.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

Table* List()
{
    return SendListActive() ? dmQV().tblSendList.get() : nullptr;
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(WaitCursor)
};

}  // namespace

TaskRecipientsPage::TaskRecipientsPage(QWidget* parent)
    : QWidget(parent), lblSendProgress(new QLabel(this)), lblSuccessRate(new QLabel(this)),
      cmbSearchType(new QComboBox(this)), edtFindRecipient(new QLineEdit(this)),
      btnFindRecipient(new QPushButton("Find", this)), dxgRecipients(new DataGrid(this)), m_processAs(new QMenu(this)),
      m_other(new QMenu(this)), m_popup(new QMenu(this))
{
    setObjectName("pgRecipients");
    lblSendProgress->setObjectName("lblSendProgress");
    lblSuccessRate->setObjectName("lblSuccessRate");
    cmbSearchType->setObjectName("cmbSearchType");
    edtFindRecipient->setObjectName("edtFindRecipient");
    edtFindRecipient->setPlaceholderText("Address, *@domain or *text*");
    btnFindRecipient->setObjectName("btnFindRecipient");
    btnFindRecipient->setEnabled(false);
    dxgRecipients->setObjectName("dxgRecipients");
    dxgRecipients->SetMultiSelect(true);
    dxgRecipients->SetIncrementalSearchField("Email");
    for (const char* item : kRecipientFilterItems)
        cmbSearchType->addItem(item, QString(item));

    auto* progressCaption = new QLabel("Send Progress:", this);
    auto* successCaption = new QLabel("Success Rate:", this);
    auto* filterCaption = new QLabel("&Show:", this);
    filterCaption->setBuddy(cmbSearchType);
    auto* findCaption = new QLabel("F&ind:", this);
    findCaption->setBuddy(edtFindRecipient);
    auto* top = new QGridLayout;
    top->addWidget(progressCaption, 0, 0);
    top->addWidget(lblSendProgress, 0, 1);
    top->addWidget(filterCaption, 0, 2);
    top->addWidget(cmbSearchType, 0, 3, 1, 2);
    top->addWidget(successCaption, 1, 0);
    top->addWidget(lblSuccessRate, 1, 1);
    top->addWidget(findCaption, 1, 2);
    top->addWidget(edtFindRecipient, 1, 3);
    top->addWidget(btnFindRecipient, 1, 4);
    top->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(dxgRecipients, 1);
    setTabOrder(cmbSearchType, edtFindRecipient);
    setTabOrder(edtFindRecipient, btnFindRecipient);
    setTabOrder(btnFindRecipient, dxgRecipients);

    BuildColumns();
    BuildActions();
    connect(cmbSearchType, &QComboBox::currentIndexChanged, this, [this](int index) { FilterChosen(index); });
    connect(edtFindRecipient, &QLineEdit::textChanged, this, [this](const QString& text) {
        btnFindRecipient->setEnabled(!text.isEmpty());
        m_findFirst = true;
    });
    connect(edtFindRecipient, &QLineEdit::returnPressed, this, [this] { FindRecipient(); });
    connect(btnFindRecipient, &QPushButton::clicked, this, [this] { FindRecipient(); });
    connect(dxgRecipients, &DataGrid::rowDoubleClicked, this, [this](int) {
        m_recipients.ToggleRecipientSent();
        Changed();
    });
    connect(dxgRecipients, &DataGrid::selectionChanged, this, [this] { UpdateRecipientActions(); });
    connect(dxgRecipients, &DataGrid::focusedRowChanged, this, [this](int) { UpdateRecipientActions(); });
    connect(dxgRecipients, &DataGrid::contextMenu, this, [this](const QPoint& at) {
        UpdateRecipientActions();
        m_popup->exec(at);
    });
    dxgRecipients->OnKeyDown = [this](QKeyEvent& event) { return HandleKey(event); };
    UpdateRecipientLabels();
}

TaskRecipientsPage::~TaskRecipientsPage()
{
    dxgRecipients->SetCursor(nullptr);
}

void TaskRecipientsPage::BuildColumns()
{
    DataGrid& g = *dxgRecipients;
    const auto status = [&g](const GridNode& node) {
        const GridRecord* record = g.RowRecord(node.Row);
        return record && SendList::SendStatus.Ordinal < record->Values.size()
                   ? static_cast<int>(record->Values[SendList::SendStatus.Ordinal].AsInteger())
                   : -1;
    };
    g.AddColumn({.Name = "dxgRecipientsStatusIcon",
                 .FieldName = "SendStatus",
                 .Caption = QString(),
                 .Kind = ColumnKind::Image,
                 .Width = 22,
                 .Customizable = false,
                 .ImageIndex = [this, status](const GridNode& node) {
                     const int value = status(node);
                     return value < 0 ? -1 : m_recipients.StatusImageIndex(value);
                 }});
    g.AddColumn({.Name = "dxgRecipientsEmail",
                 .FieldName = "Email",
                 .Caption = "Recipient",
                 .Width = 320,
                 .SearchableText = true,
                 .GetText = [&g](const GridNode& node, QString& text) {
                     const int fullName = g.ColumnIndex("dxgRecipientsFullName");
                     if (fullName >= 0 && g.IsColumnVisible(fullName))
                         return;
                     const GridRecord* record = g.RowRecord(node.Row);
                     if (record && SendList::FullName.Ordinal < record->Values.size())
                         text = FormatAddressWithName(text, record->Values[SendList::FullName.Ordinal].AsString());
                 }});
    g.AddColumn({.Name = "dxgRecipientsFullName", .FieldName = "FullName", .Caption = "Full Name", .Visible = false});
    g.AddColumn({.Name = "dxgRecipientsStatus",
                 .FieldName = "SendStatus",
                 .Caption = "Status",
                 .Width = 200,
                 .GetText = [this, status](const GridNode& node, QString& text) {
                     const int value = status(node);
                     text = value < 0 ? QString() : m_recipients.StatusText(value);
                 }});
    g.SetAutoFitColumns(true);
}

void TaskRecipientsPage::BuildActions()
{
    const auto make = [this](const char* name, const char* caption, std::function<void()> run,
                             const QKeySequence& keys = {}) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(action, &QAction::triggered, this, [run] { run(); });
        m_actions.insert(name, action);
        return action;
    };
    make("actAddRecipients", "Add Recipients", [this] { AddRecipients(); });
    make("actMarkSent", "Mark Sent", [this] { MarkRecipients(RecipientMark::Sent); });
    make("actMarkUnsent", "Mark Unsent", [this] { MarkRecipients(RecipientMark::Unsent); });
    make(
        "actSelectAll", "Select All", [this] { SelectAll(); }, QKeySequence("Ctrl+A"));
    make("actMarkOtherHeader", "Process As", [] {});
    make("actMarkUndeliverable", "Undeliverable", [this] { MarkRecipients(RecipientMark::Undeliverable); });
    make("actMarkReadMessage", "Read Message", [this] { MarkRecipients(RecipientMark::ReadMessage); });
    make("actMarkResponse", "Response Received", [this] { MarkRecipients(RecipientMark::Response); });
    make("actUnsubscribe", "Unsubcribe", [this] { MarkRecipients(RecipientMark::Unsubscribe); });
    make("actOtherHeader", "Other", [] {});
    make("actEditCurrentRecipient", "Edit Recipient...", [this] { EditCurrentRecipient(); });
    make(
        "actCopyToClipboard", "Copy to Clipboard", [this] { CopyRecipientsToClipboard(); }, QKeySequence("Ctrl+C"));
    make("actBatchMarkSent", "Batch Process as Sent...", [this] { BatchMarkRecipients(true); });
    make("actBatchMarkUnsent", "Batch Process as Unsent...", [this] { BatchMarkRecipients(false); });
    make(
        "actMemberProperties", "View Member...", [this] { ViewMember(); }, QKeySequence("Ctrl+Return"));
    make("actRefreshRecipientStatus", "Refresh Status of All Recipients", [this] { RefreshAllStatuses(); });
    for (const char* name : {"actMarkUndeliverable", "actMarkReadMessage", "actMarkResponse", "actUnsubscribe"})
        m_processAs->addAction(m_actions.value(name));
    for (const char* name : {"actEditCurrentRecipient", "actCopyToClipboard", "actBatchMarkSent", "actBatchMarkUnsent"})
        m_other->addAction(m_actions.value(name));
    for (const char* name : {"actMarkSent", "actMarkUnsent", "actSelectAll"})
        m_popup->addAction(m_actions.value(name));
    m_popup->addMenu(m_processAs)->setText("Process As");
    m_popup->addSeparator();
    m_popup->addAction(m_actions.value("actAddRecipients"));
    m_popup->addMenu(m_other)->setText("Other");
    m_popup->addAction(m_actions.value("actMemberProperties"));
    m_popup->addAction(m_actions.value("actRefreshRecipientStatus"));
    for (QAction* action : m_actions)
        if (!action->shortcut().isEmpty())
            dxgRecipients->addAction(action);
}

QAction* TaskRecipientsPage::Action(const QString& name) const
{
    return m_actions.value(name);
}

QList<QAction*> TaskRecipientsPage::RibbonActions() const
{
    QList<QAction*> actions;
    for (const char* name : {"actAddRecipients", "actMarkSent", "actMarkUnsent", "actSelectAll", "actMarkOtherHeader",
                             "actOtherHeader", "actMemberProperties", "actRefreshRecipientStatus"})
        actions << m_actions.value(name);
    return actions;
}

// Loading

bool TaskRecipientsPage::LoadRecipients(bool fullCount, bool unsubscribedCount)
{
    dxgRecipients->SetCursor(nullptr);
    const bool loaded = m_recipients.Load(fullCount, unsubscribedCount);
    if (loaded && List())
        dxgRecipients->SetCursor(List());
    UpdateRecipientLabels();
    return loaded;
}

void TaskRecipientsPage::ReleaseRecipients()
{
    dxgRecipients->SetCursor(nullptr);
    m_recipients.Release();
    UpdateRecipientLabels();
}

void TaskRecipientsPage::Changed()
{
    if (OnCountsChanged)
        OnCountsChanged();
    dxgRecipients->RefreshData();
    UpdateRecipientLabels();
}

void TaskRecipientsPage::FillFilterItems()
{
    const QSignalBlocker blocker(cmbSearchType);
    for (int index = 0; index < cmbSearchType->count(); ++index) {
        QString text = cmbSearchType->itemData(index).toString();
        if (m_recipients.Loaded)
            if (const std::optional<qint64> count = m_recipients.FilterCount(static_cast<RecipientFilter>(index)))
                text += " (" + FormatThousands(*count) + ")";
        cmbSearchType->setItemText(index, text);
    }
}

void TaskRecipientsPage::UpdateRecipientLabels()
{
    lblSendProgress->setText(m_recipients.ProgressLabel());
    lblSuccessRate->setText(m_recipients.SuccessLabel());
    FillFilterItems();
    UpdateRecipientActions();
}

void TaskRecipientsPage::FilterChosen(int index)
{
    if (!m_recipients.Loaded)
        return;
    try {
        const WaitCursor wait;
        m_recipients.ApplyRecipientFilter(static_cast<RecipientFilter>(index), false);
        dxgRecipients->RefreshData();
        FocusFirstGridNode(*dxgRecipients);
    } catch (const std::exception&) {
        ShowError("An error was encountered updating your send list.");
    }
    UpdateRecipientLabels();
    btnFindRecipient->setEnabled(!edtFindRecipient->text().isEmpty());
    m_findFirst = true;
}

// Commands

int TaskRecipientsPage::SelectedStatus() const
{
    int row = dxgRecipients->SelectedCount() == 1 ? dxgRecipients->Selection().First() : dxgRecipients->FocusedRow();
    const GridRecord* record = dxgRecipients->RowRecord(row);
    return record ? static_cast<int>(record->Values[SendList::SendStatus.Ordinal].AsInteger()) : -1;
}

void TaskRecipientsPage::UpdateRecipientActions()
{
    const bool shown = IsShown ? IsShown() : true;
    const bool loaded = m_recipients.Loaded && List();
    const bool rows = loaded && dxgRecipients->RowCount() > 0;
    qint64 selected = dxgRecipients->SelectedCount();
    if (selected == 0 && rows && dxgRecipients->FocusedRow() >= 0)
        selected = 1;
    const auto set = [this](const char* name, bool enabled) { m_actions.value(name)->setEnabled(enabled); };
    for (const char* name : {"actAddRecipients", "actBatchMarkSent", "actBatchMarkUnsent", "actOtherHeader"})
        set(name, shown && loaded);
    set("actSelectAll", shown && rows);
    set("actRefreshRecipientStatus", shown && loaded && !m_recipients.Live);
    const RecipientFilter filter = m_recipients.Filter();
    const auto filterIs = [filter](std::initializer_list<RecipientFilter> any) {
        return std::find(any.begin(), any.end(), filter) != any.end();
    };
    bool unsent = false, sent = false, undeliverable = false, read = false, response = false, unsubscribe = false;
    if (shown && rows && selected == 1) {
        const int s = SelectedStatus();
        unsent = s == 5 || s == 6 || s == 8 || s == 9;
        sent = s < 5 || s > 8;
        undeliverable = s != 6;
        read = response = s != 8;
        unsubscribe = s != 7;
    } else if (shown && rows && selected > 1) {
        using F = RecipientFilter;
        unsent = !filterIs({F::Unsent, F::Unsubscribed});
        sent = !filterIs({F::Sent, F::Responses, F::Returned, F::Unsubscribed});
        undeliverable = !filterIs({F::Returned});
        read = response = !filterIs({F::Responses});
        unsubscribe = !filterIs({F::Unsubscribed});
    }
    set("actMarkUnsent", unsent);
    set("actMarkSent", sent);
    set("actMarkUndeliverable", undeliverable);
    set("actMarkReadMessage", read);
    set("actMarkResponse", response);
    set("actUnsubscribe", unsubscribe);
    set("actMarkOtherHeader", undeliverable || read || response);
    const bool any = shown && rows && selected >= 1;
    set("actCopyToClipboard", any);
    set("actMemberProperties", any);
    m_actions.value("actMemberProperties")->setVisible(Instance<MainWindowDialogs>().ProvidesMemberEdit());
    set("actEditCurrentRecipient", any);
}

void TaskRecipientsPage::MarkRecipients(RecipientMark kind)
{
    Table* list = List();
    if (!list || !m_recipients.Loaded)
        return;
    try {
        const WaitCursor wait;
        const qint64 selected = dxgRecipients->SelectedCount();
        const qint64 shown = dxgRecipients->Rows().RecordCount();
        if (selected <= 1) {
            const qint64 key =
                selected == 1 ? dxgRecipients->RowKey(dxgRecipients->Selection().First()) : dxgRecipients->FocusedKey();
            if (key != 0 && list->FindId(key))
                m_recipients.MarkRecipient(kind);
        } else if (selected == shown && (kind == RecipientMark::Sent || kind == RecipientMark::Unsent)) {
            m_recipients.MarkAllShown(kind);
        } else {
            QList<qint64> keys;
            keys.reserve(static_cast<qsizetype>(selected));
            dxgRecipients->VisitSelectedRows([&](const GridNode&, const GridRecord& record) {
                keys << record.Id;
                return true;
            });
            m_recipients.MarkSelectedRecipients(keys, kind);
        }
    } catch (const std::exception&) {
        ShowError("An error was encountered updating your send list.");
    }
    Changed();
}

void TaskRecipientsPage::BatchMarkRecipients(bool sent)
{
    if (!List())
        return;
    QStringList lines;
    const QString prompt = sent ? "Specify the e-mail addresses that will be marked as \"Sent\":"
                                : "Specify the e-mail addresses that will be marked as \"Unsent\":";
    if (!AskEmailAddressList(this, lines, {.Prompt = prompt}))
        return;
    dxgRecipients->BeginUpdate();
    try {
        m_recipients.BatchMark(lines, sent);
    } catch (const std::exception&) {
        ShowError("An error was encountered updating your send list.");
    }
    dxgRecipients->EndUpdate();
    Changed();
}

void TaskRecipientsPage::AddRecipients()
{
    if (!List())
        return;
    if (TaskPersonalized && TaskPersonalized() &&
        !Confirm("The message of this sending tasks contains personalization fields.  These fields may not be "
                 "specified for your added recipients.\r\n\r\nAre you sure you want to continue?"))
        return;
    QStringList lines;
    if (!AskEmailAddressList(this, lines,
                             {.Prompt = "Specify the e-mail addresses to add to the current sending tasks:"}))
        return;
    dxgRecipients->BeginUpdate();
    try {
        m_recipients.AddRecipients(lines, TaskIsSms && TaskIsSms());
    } catch (const std::exception&) {
        ShowError("An error was encountered updating your send list.");
    }
    dxgRecipients->EndUpdate();
    Changed();
}

void TaskRecipientsPage::EditCurrentRecipient()
{
    Table* list = List();
    if (!list || !list->FindId(dxgRecipients->FocusedKey()))
        return;
    TSmtpAddress address{list->Get(SendList::FullName), list->Get(SendList::Email)};
    if (!AskEmailAddress(this, "Update email address of recipient", address))
        return;
    SetCurrentSendListAddress(address);
    dxgRecipients->RefreshData();
}

void TaskRecipientsPage::ViewMember()
{
    if (!Instance<MainWindowDialogs>().ProvidesMemberEdit())
        return;
    Table* list = List();
    if (!list || !list->FindId(dxgRecipients->FocusedKey()))
        return;
    ShowMemberEditDialogForAddress({list->Get(SendList::FullName), list->Get(SendList::Email)}, 0, true, false);
}

void TaskRecipientsPage::CopyRecipientsToClipboard()
{
    const qint64 selected = dxgRecipients->SelectedCount();
    const ProgressScope progress(selected > 100 ? ProgressScope::WithBeep : ProgressScope::Quietly);
    QStringList lines;
    qint64 done = 0;
    dxgRecipients->VisitSelectedRows([&](const GridNode&, const GridRecord& record) {
        lines << FormatAddressWithName(record.Values[SendList::Email.Ordinal].AsString(),
                                       record.Values[SendList::FullName.Ordinal].AsString());
        return selected <= 20 || UpdateProgress({.Caption = "Copying Recipients",
                                                 .Message = "Copying Recipients to Clipboard...",
                                                 .Position = ++done,
                                                 .Total = selected});
    });
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join("\r\n"));
}

void TaskRecipientsPage::SelectAll()
{
    dxgRecipients->SelectAll();
    UpdateRecipientActions();
}

void TaskRecipientsPage::ExportRecipients()
{
    if (!List())
        return;
    ExportRecipientStatus({.Display = {.AttemptedAsError = !m_recipients.Live,
                                       .ShowUndeliverable = m_recipients.Counts.ReturnedKnown,
                                       .ShowUnsubscribed = m_recipients.Counts.UnsubscribedKnown,
                                       .ShowResponded = m_recipients.Counts.ResponsesKnown}});
}

void TaskRecipientsPage::RefreshAllStatuses()
{
    LoadRecipients(true, true);
    if (OnRefreshed)
        OnRefreshed();
}

void TaskRecipientsPage::DeleteSelectedRecipients()
{
    // A running send works through its table: its rows stay.
    if (!List() || m_recipients.Live)
        return;
    QList<qint64> keys;
    dxgRecipients->VisitSelectedRows([&](const GridNode&, const GridRecord& record) {
        keys << record.Id;
        return true;
    });
    if (keys.isEmpty() && dxgRecipients->FocusedKey() != 0)
        keys << dxgRecipients->FocusedKey();
    if (keys.isEmpty())
        return;
    const QString question = keys.size() == 1
                                 ? QString("Delete the selected recipient?")
                                 : Format("Delete the %s selected recipients?", FormatThousands(keys.size()));
    if (!Confirm(question))
        return;
    try {
        const WaitCursor wait;
        m_recipients.DeleteRows(keys);
    } catch (const std::exception&) {
        ShowError("An error was encountered updating your send list.");
    }
    dxgRecipients->ClearSelection();
    Changed();
}

void TaskRecipientsPage::FindRecipient()
{
    Table* list = List();
    if (!list || edtFindRecipient->text().isEmpty())
        return;
    FindTextInGrid(edtFindRecipient->text(), m_findFirst, *dxgRecipients, {}, "Email", *list);
    dxgRecipients->FollowCursor();
}

bool TaskRecipientsPage::HandleKey(QKeyEvent& event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (key == Qt::Key_Space && mods == Qt::NoModifier) {
        // One toggle for each press: a held key does not flip the row back and forth.
        if (!event.isAutoRepeat()) {
            Table* list = List();
            if (list && list->FindId(dxgRecipients->FocusedKey())) {
                m_recipients.ToggleRecipientSent();
                Changed();
            }
        }
        return true;
    }
    if (key == Qt::Key_A && mods == Qt::ControlModifier) {
        SelectAll();
        return true;
    }
    if (key == Qt::Key_C && mods == Qt::ControlModifier) {
        CopyRecipientsToClipboard();
        return true;
    }
    if (key == Qt::Key_F3) {
        FindRecipient();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::ControlModifier) {
        ViewMember();
        return true;
    }
    if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
        DeleteSelectedRecipients();
        return true;
    }
    if (IsTypeAheadKey(key) && mods == Qt::NoModifier)
        return GridIncrementalSearch(*dxgRecipients, key, mods, "Email", "Email");
    return false;
}
