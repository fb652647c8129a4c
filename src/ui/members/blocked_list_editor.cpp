#include "ui/members/blocked_list_editor.h"

#include "database/data_module.h"
#include "database/search_state.h"
#include "database/tables.h"
#include "foundation/clipboard.h"
#include "foundation/email_address.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "members/blocked_list.h"
#include "platform/program_state.h"
#include "ui/controls/ask_email_list_dialog.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/form_placement.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/grid_layouts.h"
#include "ui/controls/help_viewer.h"
#include "ui/incoming/email_software_addresses.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr int kDomainPicture = 45;
constexpr int kAddressPicture = 73;
constexpr int kRawPasteAbove = 8000;
constexpr int kSmallestPanel = 24;

constexpr char kDefaults[] = "Defaults";
constexpr char kCheckNotInDbKey[] = "BlockedListCheckNotInDB";
constexpr char kPanelHeightKey[] = "BlockedListAddPanelHeight";

Table& BlockedTable()
{
    return dmQV().tblBlockedAddresses;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const char* icon,
                        const QString& tip = {})
{
    auto* button = new QPushButton(QIcon::fromTheme(icon), text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

QAction* MakeAction(QWidget* parent, const char* name, const QString& text, const QKeySequence& keys = {})
{
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    action->setShortcut(keys);
    return action;
}

/// The addresses of the list's lines: bare addresses, and "@domain" as the entry of the domain.
QStringList BulkEntries(const QStringList& lines)
{
    QStringList entries;
    for (const QString& line : lines) {
        QString entry = ExtractEmailAddress(line);
        if (entry.startsWith('@'))
            entry = "*" + entry;
        if (!entry.isEmpty())
            entries << entry;
    }
    return entries;
}

}  // namespace

BlockedListEditor::BlockedListEditor(QWidget* owner)
    : QDialog(owner ? owner : DialogOwner()), dxgBlockedList(new DataGrid(this)), edtFind(new QLineEdit(this)),
      btnFind(MakeButton(this, "btnFind", "&Find", "edit-find", "Display a specific address")),
      memAdd(new QPlainTextEdit(this)),
      btnAdd(MakeButton(this, "btnAdd", "&Add to List", "list-add", "Add an address or domain ")),
      btnPaste(MakeButton(this, "btnPaste", "&Paste", "edit-paste",
                          "Paste a list of addresses or domains from the clipboard")),
      btnImport(MakeButton(this, "btnImport", "&Import", "document-import", "Import a list of addresses or domains")),
      chkCheckNotInDB(new QCheckBox("&Check that added addresses do not exist in your mailing list", this)),
      btnExport(MakeButton(this, "btnExport", "&Export", "document-export")),
      btnPrint(MakeButton(this, "btnPrint", "P&rint", "document-print")),
      btnDelete(MakeButton(this, "btnDelete", "&Delete", "edit-delete")),
      btnClose(MakeButton(this, "btnClose", "Close", "window-close")),
      btnHelp(MakeButton(this, "btnHelp", "&Help", "help-contents")), popImport(new QMenu(this)),
      popGrid(new QMenu(this)), splitter(new QSplitter(Qt::Vertical, this))
{
    setObjectName("dlgBlockedListEdit");
    setWindowTitle("Edit Blocked Addresses");
    setSizeGripEnabled(true);

    auto* title = new QLabel("<b>Blocked Addresses and Domains</b>", this);
    title->setObjectName("lblTitle");
    auto* subtitle = new QLabel("The following addresses and domains cannot join your mailing list", this);
    subtitle->setObjectName("lblSubtitle");

    edtFind->setObjectName("edtFind");
    edtFind->setClearButtonEnabled(true);
    auto* findLabel = new QLabel("Fi&nd:", this);
    findLabel->setBuddy(edtFind);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(edtFind, 1);
    findRow->addWidget(btnFind);

    BuildGrid();

    auto* gridButtons = new QHBoxLayout;
    gridButtons->addWidget(btnExport);
    gridButtons->addWidget(btnPrint);
    gridButtons->addStretch(1);
    gridButtons->addWidget(btnDelete);

    auto* listPanel = new QWidget(splitter);
    listPanel->setObjectName("pnlList");
    auto* listLayout = new QVBoxLayout(listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addLayout(findRow);
    listLayout->addWidget(dxgBlockedList, 1);
    listLayout->addLayout(gridButtons);

    memAdd->setObjectName("memAdd");
    memAdd->setLineWrapMode(QPlainTextEdit::NoWrap);
    memAdd->setTabChangesFocus(true);
    auto* addLabel =
        new QLabel("&Addresses and domains to block, one per line, such as name@example.com or *@example.com:", this);
    addLabel->setObjectName("lblAdd");
    addLabel->setWordWrap(true);
    addLabel->setBuddy(memAdd);
    chkCheckNotInDB->setObjectName("chkCheckNotInDB");
    chkCheckNotInDB->setToolTip(
        "When you close this window QVN will check that the addresses and domains you have added are not listed in "
        "your mailing list (Shift-click to check all blocked addresses)");
    auto* addButtons = new QVBoxLayout;
    for (QPushButton* button : {btnAdd, btnPaste, btnImport})
        addButtons->addWidget(button);
    addButtons->addStretch(1);
    auto* addBody = new QHBoxLayout;
    addBody->addWidget(memAdd, 1);
    addBody->addLayout(addButtons);

    auto* addPanel = new QWidget(splitter);
    addPanel->setObjectName("pnlAdd");
    auto* addLayout = new QVBoxLayout(addPanel);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(addLabel);
    addLayout->addLayout(addBody, 1);
    addLayout->addWidget(chkCheckNotInDB);

    splitter->setObjectName("splitter");
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(listPanel);
    splitter->addWidget(addPanel);
    splitter->setStretchFactor(0, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    BuildMenus();

    connect(edtFind, &QLineEdit::textChanged, this, [this] {
        m_findFromTop = true;
        UpdateButtons();
    });
    connect(edtFind, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(btnFind, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(memAdd, &QPlainTextEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddMemoLines(); });
    connect(btnPaste, &QPushButton::clicked, this, [this] { PasteAddressesFromClipboard(*memAdd, false); });
    connect(chkCheckNotInDB, &QCheckBox::clicked, this, [] {
        // Shift-click: the next check covers every entry, not only the new ones.
        if (QApplication::keyboardModifiers() & Qt::ShiftModifier)
            MarkAllInBlockedAddressesListAsChecked(false);
    });
    connect(btnExport, &QPushButton::clicked, this, [this] { ExportList(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintGrid(this, dxgBlockedList); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "index25.htm"); });

    const IniFile settings(GetSettingsIniFileName());
    chkCheckNotInDB->setChecked(IniReadBool(settings, kDefaults, kCheckNotInDbKey, true));
    m_panelHeight = IniReadInt(settings, kDefaults, kPanelHeightKey, 0);

    auto* placement = new FormPlacement(*this, "BlockedAddresses");
    placement->BeforeRestore = [] { return !IsSafeMode(); };
    SetEditorSize(*this, 90, 32);
    UpdateButtons();
}

BlockedListEditor::~BlockedListEditor()
{
    dxgBlockedList->SetCursor(nullptr);
}

void BlockedListEditor::BuildGrid()
{
    DataGrid& grid = *dxgBlockedList;
    grid.setObjectName("dxgBlockedList");
    grid.AddColumn({.Name = "dxgBlockedListType",
                    .FieldName = "Type",
                    .Caption = QString(),
                    .Kind = ColumnKind::Image,
                    .Width = 16,
                    .ImageIndex = [](const GridNode& node) {
                        return NodeValueAsInteger(node, 0) == 1 ? kDomainPicture : kAddressPicture;
                    }});
    grid.AddColumn({.Name = "dxgBlockedListEmail", .FieldName = "Email", .Width = 400, .SearchableText = true});
    constexpr int hitDate = 3;
    grid.AddColumn({.Name = "dxgBlockedListHitCount",
                    .FieldName = "HitCount",
                    .Caption = "Occurrences",
                    .Width = 200,
                    .GetText = [&grid](const GridNode& node, QString& text) {
                        bool isNumber = false;
                        const int count = text.toInt(&isNumber);
                        if (!isNumber) {
                            text.clear();
                            return;
                        }
                        if (grid.IsColumnVisible(hitDate) || count < 1)
                            return;
                        const DateTime last = NodeValueAsDateTime(node, hitDate, {});
                        if (!last.IsZero())
                            text += ", last " + QLocale().toString(last.ToQDateTime(), QLocale::ShortFormat);
                    }});
    grid.AddColumn({.Name = "dxgBlockedListHitDate",
                    .FieldName = "HitDate",
                    .Caption = "Last Occurrence",
                    .Visible = false,
                    .Width = 140});
    grid.SetIncrementalSearchField("Email");
    grid.SetAutoFitColumns(true);

    SetBlockedAddressesIndex();
    grid.SetCursor(&BlockedTable());
    LoadGridLayoutFromFile(LayoutFile(), grid, {}, {});
    if (const int sorted = grid.SortedColumn(); sorted >= 0)
        grid.SortByColumn(sorted, grid.ColumnSorting(sorted));
    grid.RefreshData();
    GridFirst(grid);

    grid.OnKeyDown = [this](QKeyEvent& event) { return GridKey(event); };
    connect(&grid, &DataGrid::rowDoubleClicked, this, [this] { EditCurrent(); });
    connect(&grid, &DataGrid::selectionChanged, this, [this] { UpdateButtons(); });
    connect(&grid, &DataGrid::focusedRowChanged, this, [this] { UpdateButtons(); });
    connect(&grid, &DataGrid::contextMenu, this, [this](const QPoint& where) {
        UpdateButtons();
        popGrid->popup(where);
    });
}

void BlockedListEditor::BuildMenus()
{
    popImport->setObjectName("popImport");
    QAction* fromFile = MakeAction(this, "mnuImportFromFile", "Import from &File...");
    QAction* fromFolder = MakeAction(this, "mnuGetFromEmailFolder", "Get from &Email Folder...");
    QAction* bulk = MakeAction(this, "mnuBulkAddition", "&Bulk Addition...");
    popImport->addActions({fromFile, fromFolder, bulk});
    btnImport->setMenu(popImport);
    connect(fromFile, &QAction::triggered, this, [this] { ImportFromFile(); });
    connect(fromFolder, &QAction::triggered, this, [this] { GetFromEmailFolder(); });
    connect(bulk, &QAction::triggered, this, [this] { BulkAddition(); });

    popGrid->setObjectName("popGrid");
    QAction* edit = MakeAction(this, "mnuEditAddress", "&Edit Address...");
    QAction* remove = MakeAction(this, "mnuDelete", "&Delete");
    QAction* copy = MakeAction(this, "mnuCopyToClipboard", "&Copy to Clipboard");
    QAction* selectAll = MakeAction(this, "mnuSelectAll", "Select &All");
    popGrid->addActions({edit, remove, copy, selectAll});
    connect(edit, &QAction::triggered, this, [this] { EditCurrent(); });
    connect(remove, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(copy, &QAction::triggered, this, [this] { CopySelected(); });
    connect(selectAll, &QAction::triggered, this, [this] {
        dxgBlockedList->SelectAll();
        UpdateButtons();
    });

    // The window's own keys, which work wherever the focus is while their buttons can be used.
    QAction* deleteKey = MakeAction(this, "actDelete", "Delete", QKeySequence(Qt::CTRL | Qt::Key_D));
    QAction* printKey = MakeAction(this, "actPrint", "Print", QKeySequence(Qt::CTRL | Qt::Key_P));
    addActions({deleteKey, printKey});
    connect(deleteKey, &QAction::triggered, this, [this] {
        if (btnDelete->isEnabled())
            DeleteSelected();
    });
    connect(printKey, &QAction::triggered, this, [this] {
        if (btnPrint->isEnabled())
            PrintGrid(this, dxgBlockedList);
    });
}

bool BlockedListEditor::GridKey(QKeyEvent& event)
{
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    const bool selected = dxgBlockedList->SelectedCount() > 0 || dxgBlockedList->FocusedRow() >= 0;
    switch (event.key()) {
    case Qt::Key_C:
        if (!ctrl)
            return false;
        CopySelected();
        return true;
    case Qt::Key_A:
        if (!ctrl)
            return false;
        dxgBlockedList->SelectAll();
        UpdateButtons();
        return true;
    case Qt::Key_Delete:
        if (selected)
            DeleteSelected();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected)
            EditCurrent();
        return true;
    case Qt::Key_Home:
        if (!ctrl)
            return false;
        GridFirst(*dxgBlockedList);
        return true;
    case Qt::Key_End:
        if (!ctrl)
            return false;
        GridLast(*dxgBlockedList);
        return true;
    default: return false;
    }
}

bool BlockedListEditor::CheckMembersAfterwards() const
{
    return AddressesAdded && chkCheckNotInDB->isChecked();
}

void BlockedListEditor::UpdateButtons()
{
    btnFind->setEnabled(!edtFind->text().isEmpty());
    btnAdd->setEnabled(!memAdd->toPlainText().trimmed().isEmpty());
    const bool selected = dxgBlockedList->SelectedCount() > 0;
    btnDelete->setEnabled(selected);
    for (const char* name : {"mnuEditAddress", "mnuDelete", "mnuCopyToClipboard"})
        if (auto* action = findChild<QAction*>(name))
            action->setEnabled(selected);
    const bool any = BlockedTable().Active() && !BlockedTable().IsEmpty();
    btnPrint->setEnabled(any);
    btnExport->setEnabled(any);
}

void BlockedListEditor::AddMemoLines()
{
    const QStringList lines = TextToLines(memAdd->toPlainText());
    const bool added = AddListToBlockedAddressesList(lines, false);
    dxgBlockedList->RefreshData();
    if (added) {
        memAdd->clear();
        AddressesAdded = true;
    }
    UpdateButtons();
}

void BlockedListEditor::AddedOtherwise(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    AddListToBlockedAddressesList(lines, true);
    dxgBlockedList->RefreshData();
    chkCheckNotInDB->setEnabled(true);
    UpdateButtons();
}

void BlockedListEditor::ImportFromFile()
{
    QStringList lines;
    if (ImportAddressesFromFile(this, lines, false))
        AddedOtherwise(lines);
}

void BlockedListEditor::GetFromEmailFolder()
{
    QStringList found;
    GetAddressesFromOutlook(false, &found);
    QString text = memAdd->toPlainText();
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    memAdd->setPlainText(text + found.join('\n'));
    UpdateButtons();
}

void BlockedListEditor::BulkAddition()
{
    QStringList lines;
    const AddressListPrompt prompt{
        .Prompt = "Specify addresses or domains that cannot join your mailing list, such as name@example.com for an "
                  "address or *@example.com for a whole domain (one per line):",
        .FreeText = true};
    if (AskEmailAddressList(this, lines, prompt))
        AddedOtherwise(BulkEntries(lines));
}

void BlockedListEditor::ExportList()
{
    const QString fileName = PromptForSaveFile({.Title = "Export Blocked Addresses",
                                                .Filter = "Text files|*.txt|Web pages|*.htm;*.html",
                                                .SuggestedName = "Blocked.txt"});
    if (fileName.isEmpty())
        return;
    const auto hourglass = ShowHourglass();
    if (fileName.endsWith(".htm", Qt::CaseInsensitive) || fileName.endsWith(".html", Qt::CaseInsensitive)) {
        QString error;
        if (!dxgBlockedList->ExportToHtml(fileName, &error))
            ShowError(error);
        return;
    }
    QStringList entries;
    Table walker(dmQV().DBQV, BlockedTable().TableName());
    walker.Open();
    walker.SetIndexName("ByEmail");
    for (walker.First(); !walker.Eof(); walker.Next())
        entries << walker.Get(Blocked::Email);
    if (!SaveListToFile(entries, fileName))
        ShowError("The file could not be written: " + fileName);
}

void BlockedListEditor::DeleteSelected()
{
    DataGrid& grid = *dxgBlockedList;
    EnsureGridFocus(grid);
    const qint64 count = grid.SelectedCount();
    if (count == 0) {
        ShowInformation("You have not selected any records.");
        return;
    }
    if (count > 1 &&
        !Confirm(Format("Are you sure you want to remove the %s selected addresses?", FormatThousands(count))))
        return;
    QList<qint64> keys;
    grid.VisitSelectedRows([&keys](const GridNode&, const GridRecord& record) {
        keys << record.Id;
        return true;
    });
    Table& blocked = BlockedTable();
    try {
        grid.BeginUpdate();
        for (const qint64 key : std::as_const(keys))
            if (blocked.FindId(key))
                blocked.Delete();
        grid.EndUpdate();
    } catch (const std::exception& error) {
        grid.EndUpdate();
        ShowError(ErrorText(error));
    }
    grid.ClearSelection();
    grid.FollowCursor();
    SelectFocusedNode(grid);
    UpdateButtons();
}

void BlockedListEditor::EditCurrent()
{
    DataGrid& grid = *dxgBlockedList;
    const qint64 key = grid.FocusedKey();
    Table& blocked = BlockedTable();
    if (key == 0 || !blocked.FindId(key))
        return;
    QString text = blocked.Get(Blocked::Email);
    while (true) {
        const std::optional<QString> typed = PromptForText(
            {.Caption = "Edit Blocked Address", .Label = "Edit a blocked email address or domain:", .Text = text});
        if (!typed || typed->trimmed().isEmpty())
            return;
        text = *typed;
        // Another entry with that text: the user chooses again, and the row being edited stays the one to rewrite.
        const std::optional<Value> other =
            blocked.Lookup({Blocked::Email.Name}, {text.trimmed()}, Blocked::Index.Name, {.CaseInsensitive = true});
        if (other && other->AsInteger() != key) {
            ShowInformation("This address already exists in your block list.");
            continue;
        }
        if (blocked.FindId(key) && AddToBlockedAddressesList(text, false, false))
            break;
    }
    grid.RefreshData();
    UpdateButtons();
}

void BlockedListEditor::FindNext()
{
    if (edtFind->text().isEmpty())
        return;
    FindTextInGrid(edtFind->text(), m_findFromTop, *dxgBlockedList, {}, "Email", BlockedTable());
    dxgBlockedList->FollowCursor();
}

void BlockedListEditor::CopySelected()
{
    QStringList addresses;
    const int email = dxgBlockedList->ColumnIndex("dxgBlockedListEmail");
    dxgBlockedList->VisitSelectedRows([&](const GridNode& node, const GridRecord&) {
        addresses << NodeValueAsString(node, email);
        return true;
    });
    if (!addresses.isEmpty())
        SetClipboardText(addresses.join("\r\n"));
}

QString BlockedListEditor::LayoutFile() const
{
    return GetSettingsFilePath("GridLayouts.ddt");
}

void BlockedListEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (std::exchange(m_shown, true))
        return;
    const int total = splitter->height();
    int height = std::min(m_panelHeight, this->height() / 2);
    // Without a height of its own the add panel takes a third, leaving the list the most room.
    if (height <= kSmallestPanel)
        height = total / 3;
    splitter->setSizes({std::max(total - height, 1), height});
}

void BlockedListEditor::done(int result)
{
    if (!memAdd->toPlainText().trimmed().isEmpty() &&
        Confirm("You still have addresses that you have not added. Do you want to add these to your Blocked "
                "Addresses List now?")) {
        AddMemoLines();
        if (!memAdd->toPlainText().trimmed().isEmpty())
            return;
    }
    try {
        SaveGridLayoutToFile(LayoutFile(), *dxgBlockedList, {}, {});
        IniFile settings(GetSettingsIniFileName());
        if (AddressesAdded)
            IniWriteBool(settings, kDefaults, kCheckNotInDbKey, chkCheckNotInDB->isChecked());
        IniWriteInt(settings, kDefaults, kPanelHeightKey, splitter->sizes().value(1));
        settings.UpdateFile();
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the window closes whatever it could save.
    }
    SetSearchRunning(false);
    QDialog::done(result);
}

void ShowBlockedListEditor(QWidget* owner)
{
    bool check = false;
    {
        BlockedListEditor editor(owner);
        editor.exec();
        check = editor.CheckMembersAfterwards();
    }
    // After the window has gone, so that the members check runs with nothing of it left open.
    if (check)
        CheckMembersAgainstBlockedList(false);
}

bool PasteAddressesFromClipboard(QPlainTextEdit& memo, bool raw)
{
    const auto hourglass = ShowHourglass();
    try {
        if (!ClipboardHasFormat("text/plain")) {
            Beep();
            return false;
        }
        const QString text = GetClipboardText();
        memo.textCursor().insertText(raw || text.size() > kRawPasteAbove ? text : SplitAddressText(text));
        return true;
    } catch (const std::exception& error) {
        ShowError("Unable to paste from clipboard: " + ErrorText(error));
        return false;
    }
}

bool ImportAddressesFromFile(QWidget*, QStringList& lines, bool structured)
{
    const QString fileName = PromptForOpenFile(
        {.Title = "Import Addresses",
         .Filter = "Address files|*.txt;*.csv;*.prn;*.tab;*.asc;*.xls;*.xlsx;*.mdb;*.odt;*.htm;*.html;*.doc;*.docx|"
                   "Unformatted files|*.*"});
    if (fileName.isEmpty())
        return false;
    return LoadAddressesFromFile(fileName, lines, structured);
}
