/*
 * Shows and edits the list of a message's attachments, where an entry is a plain file path, a
 * marker for an inline picture or a path with personalization fields. The frame is a thin shell
 * over Private, which keeps the entries twice, as strings and as list rows in the same order.
 * Adding goes through Private::Add, where duplicates and entries the host refuses drop out;
 * Changed then adjusts the height and visibility and tells the host. How an entry looks is not
 * stored: the delegate asks DescribeAttachment whenever it draws. Loading works in read-only mode
 * too, whereas the user's own adding and removing stops there.
 */
#include "ui/editor/attachments_frame.h"

#include "app/program_settings.h"
#include "compose/personalization_tokens.h"
#include "foundation/files.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/shell.h"
#include "platform/program_state.h"
#include "ui/controls/shell_icons.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the raw entry, which the delegate needs because the text it draws is worked out from it.
constexpr int kEntryRole = Qt::UserRole + 1;

QIcon LookIcon(const AttachmentLook& look, const QString& entry)
{
    // The first three kinds return a themed icon at once. An ordinary file leaves the switch and
    // gets the icon of its file type, or a general document icon when there is none.
    switch (look.Kind) {
    case AttachmentLook::Picture::Inline: return QIcon::fromTheme("image-x-generic");
    case AttachmentLook::Picture::Personalized: return QIcon::fromTheme("user-identity");
    case AttachmentLook::Picture::Missing: return QIcon::fromTheme("emblem-unavailable");
    case AttachmentLook::Picture::File: break;
    }
    const QIcon icon = GetFileIcon(CidMarkerFileName(entry));
    return icon.isNull() ? QIcon::fromTheme("text-x-generic") : icon;
}

/// Hands the list's key presses to a handler before the list sees them.
class KeyFilter : public QObject {
public:
    // The parent owns the filter, so nobody has to delete it.
    KeyFilter(QObject* parent, std::function<bool(const QKeyEvent&)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is tested first, since the cast is valid for key events only. Returning true
        // ends the event here: the list does not see the key, and neither does a dialog around it,
        // where Enter would press the default button.
        if (event->type() == QEvent::KeyPress && m_handler(*static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QKeyEvent&)> m_handler;
};

/// Draws each entry as it is now on the disk, so that a file deleted meanwhile shows as missing.
class AttachmentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Runs each time a row is drawn and looks at the disk then, so DescribeAttachment has to stay
    // quick.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class goes first because it fills the text, icon and font from the item and
        // would overwrite what is set below.
        QStyledItemDelegate::initStyleOption(option, index);
        const QString entry = index.data(kEntryRole).toString();
        const AttachmentLook look = DescribeAttachment(entry);
        option->text = look.Text;
        option->icon = LookIcon(look, entry);
        // The items carry no icon of their own, so the base class does not announce one; without
        // this flag the icon would not be drawn.
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
        if (look.BoldItalic) {
            option->font.setBold(true);
            option->font.setItalic(true);
        }
    }
};

}  // namespace

// The order of the tests decides the look. An existing file wins, even if its path looks like one
// with fields; next come entries with fields, which cannot be found on disk until they are filled
// in; the rest count as missing. A folder is not a file, so it ends up as missing too.
AttachmentLook DescribeAttachment(const QString& entry)
{
    const CidMarker marker = ParseCidMarker(entry);
    const QFileInfo file(marker.FileName);
    if (!marker.FileName.isEmpty() && file.isFile()) {
        return {.Text = file.fileName() + " (" + BytesToText(file.size(), true) + ")",
                .Kind = marker.IsMarker ? AttachmentLook::Picture::Inline : AttachmentLook::Picture::File};
    }
    if (HasPersonalizationField(entry))
        return {.Text = entry, .Kind = AttachmentLook::Picture::Personalized};
    return {.Text = entry, .Kind = AttachmentLook::Picture::Missing, .BoldItalic = true};
}

// The state and controls behind the frame. Entries and the rows of List must match index by index,
// since selected rows are used directly as indexes into Entries; whatever changes one must change
// the other.
struct TfraAttachment::Private {
    TfraAttachment& Frame;
    explicit Private(TfraAttachment& frame) : Frame(frame) {}

    bool ReadOnly = false;
    // Hides the frame while it has no entries; when false, visibility is left to the host.
    bool AutoHide = false;
    // When set, AttachFile starts here and does not consult the program-wide folder.
    QString DefaultFolder;
    // May be empty. It receives a flag that starts as true and refuses the entry by clearing it.
    AddCheck OnAttachmentAdd;
    Notify OnChange;
    QStringList Entries;

    QListWidget* List = nullptr;
    QPushButton* AttachButton = nullptr;
    QLabel* Caption = nullptr;
    QMenu* Menu = nullptr;
    QAction* SelectAll = nullptr;
    QAction* Attach = nullptr;
    QAction* Remove = nullptr;
    QAction* Display = nullptr;
    QAction* DisplayAll = nullptr;

    // Leaves room for the 16-pixel icon as well as the text: a font height of 14 gives 16 + 4 =
    // 20, and one of 22 gives 26.
    int ItemHeight() const { return std::max(List->fontMetrics().height(), 16) + 4; }

    int HeightFor(int rows) const
    {
        const QMargins margins = List->contentsMargins();
        const int border = List->frameShape() == QFrame::NoFrame ? 0 : 2 * List->frameWidth();
        // Between one and three rows are shown. An empty list still takes one row, and with five
        // entries of 20 pixels the rows get 60 while the rest is reached by scrolling.
        return ItemHeight() * std::clamp(rows, 1, 3) + margins.top() + margins.bottom() + border;
    }

    // Adds to both lists without any check or notice, so callers go through Add. Passing List to
    // the item appends it and makes the list its owner.
    void AddRow(const QString& entry)
    {
        Entries.append(entry);
        auto* item = new QListWidgetItem(entry, List);
        item->setData(kEntryRole, entry);
        item->setSizeHint(QSize(0, ItemHeight()));
    }

    // Compares the exact text, upper and lower case included.
    bool Listed(const QString& entry) const { return Entries.contains(entry); }

    /// Adds an entry that is not empty, not listed yet and not refused by the host.
    bool Add(const QString& entry)
    {
        if (entry.isEmpty() || Listed(entry))
            return false;
        bool accept = true;
        // The host is asked last, so it does not see empty or repeated entries. Add itself neither
        // lays out nor notifies, which lets a caller add many entries and call Changed once.
        if (OnAttachmentAdd)
            OnAttachmentAdd(Frame, entry, accept);
        if (!accept)
            return false;
        AddRow(entry);
        return true;
    }

    // The layout comes first, so the host finds the new height and visibility when OnChange
    // reaches it.
    void Changed()
    {
        ReLayout();
        if (OnChange)
            OnChange(Frame);
    }

    void ReLayout()
    {
        Frame.setFixedHeight(HeightFor(static_cast<int>(Entries.size())));
        if (!AutoHide)
            return;
        const bool show = !Entries.isEmpty();
        // A child that was never shown or hidden counts as hidden, yet shows with its parent.
        if (Frame.testAttribute(Qt::WA_WState_ExplicitShowHide) && Frame.isHidden() == !show)
            return;
        // Reached only when the visibility has to change or has never been set explicitly. A new,
        // empty frame is thus hidden and reported once; the next layout while still empty returns
        // above, and the host is not told again.
        Frame.setVisible(show);
        if (Frame.OnVisibleChange)
            Frame.OnVisibleChange(Frame);
    }

    // Works in both directions, so Initialize can switch a frame back to editing. The background
    // colour is taken from the frame's palette, not from the list's own, which may already hold
    // the grey of an earlier call.
    void ApplyReadOnlyLook()
    {
        AttachButton->setVisible(!ReadOnly);
        Caption->setVisible(ReadOnly);
        // The caption takes the button's height, so the row looks the same when one replaces the
        // other.
        Caption->setMinimumHeight(AttachButton->sizeHint().height());
        QPalette palette = List->palette();
        palette.setColor(QPalette::Base, Frame.palette().color(ReadOnly ? QPalette::Button : QPalette::Base));
        List->setPalette(palette);
        Attach->setVisible(!ReadOnly);
        Remove->setVisible(!ReadOnly);
    }

    QList<int> SelectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : List->selectionModel()->selectedRows())
            rows.append(index.row());
        // The selection model may report rows in the order they were picked; RemoveSelected and
        // the display order need them ascending.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QStringList SelectedEntries() const
    {
        QStringList entries;
        for (const int row : SelectedRows())
            entries.append(Entries.at(row));
        return entries;
    }

    void RemoveSelected()
    {
        // Checked here as well as in the menu, because the Delete key arrives without passing the
        // menu.
        if (ReadOnly)
            return;
        const QList<int> rows = SelectedRows();
        if (rows.isEmpty()) {
            ::Beep();
            return;
        }
        // Read before the removal, which moves the current row.
        const int current = List->currentRow();
        // Works from the last row to the first so that the remaining indexes stay valid. With rows
        // 1 and 3 chosen, removing 1 first would turn 3 into 2. takeItem gives up ownership, hence
        // the delete.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            Entries.removeAt(*row);
            delete List->takeItem(*row);
        }
        List->clearSelection();
        if (List->count() > 0) {
            // Keeps the selection near its old place, so Delete can be pressed repeatedly: with
            // rows 1 and 3 of five removed and 3 current, three rows remain and the clamp gives 2.
            const int keep = std::clamp(current, 0, List->count() - 1);
            List->setCurrentRow(keep);
            List->item(keep)->setSelected(true);
        }
        Changed();
    }

    void DisplaySelected(bool beepWhenNone)
    {
        const QStringList entries = SelectedEntries();
        if (entries.isEmpty()) {
            // Enter and the menu beep when nothing is selected; a double click passes false and
            // stays silent.
            if (beepWhenNone)
                ::Beep();
            return;
        }
        Frame.DisplayAttachments(entries);
    }

    void ShowMenu(const QPoint& globalPos)
    {
        const bool several = Entries.size() > 1;
        const bool selected = !List->selectionModel()->selectedRows().isEmpty();
        // Select All and Display All appear from two entries on, as with one they would add
        // nothing.
        SelectAll->setVisible(several);
        DisplayAll->setVisible(several);
        Remove->setEnabled(selected);
        Display->setEnabled(selected);
        Menu->popup(globalPos);
    }

    /// Delete removes, Enter opens, Ctrl+A selects all.
    bool HandleKey(const QKeyEvent& key)
    {
        // Delete counts only without modifiers, and it is consumed even in read-only mode, where
        // RemoveSelected does nothing.
        if (key.key() == Qt::Key_Delete && key.modifiers() == Qt::NoModifier) {
            RemoveSelected();
            return true;
        }
        // Enter on the number pad carries KeypadModifier, which is masked out here so that both
        // keys work alike. With Ctrl, Shift or Alt held the key is passed on.
        if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !(key.modifiers() & ~Qt::KeypadModifier)) {
            DisplaySelected(true);
            return true;
        }
        if (key.matches(QKeySequence::SelectAll)) {
            List->selectAll();
            return true;
        }
        return false;
    }

    void Build();
};

// Creates the controls and connects them; it must run once, before anything else in Private uses
// List or the menu actions.
void TfraAttachment::Private::Build()
{
    Frame.setObjectName("fraAttachment");

    AttachButton = new QPushButton("Attach...", &Frame);
    AttachButton->setObjectName("btnAttach");
    // Inside a dialog a push button may otherwise become the default and open the file prompt when
    // Enter is pressed.
    AttachButton->setAutoDefault(false);
    Caption = new QLabel("Attachments:", &Frame);
    Caption->setObjectName("lblAttachments");
    Caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Caption->hide();

    List = new QListWidget(&Frame);
    List->setObjectName("lbxAttachments");
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->setItemDelegate(new AttachmentDelegate(List));
    List->setIconSize(QSize(16, 16));
    // Holds because AddRow gives each item the same height.
    List->setUniformItemSizes(true);
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    List->installEventFilter(new KeyFilter(List, [this](const QKeyEvent& key) { return HandleKey(key); }));
    Caption->setBuddy(List);

    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(AttachButton);
    side->addWidget(Caption);
    side->addStretch();
    auto* layout = new QHBoxLayout(&Frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(side);
    layout->addWidget(List, 1);

    Menu = new QMenu(&Frame);
    Menu->setObjectName("pmnAttachments");
    SelectAll = Menu->addAction("Select All");
    SelectAll->setObjectName("actSelectAll");
    Menu->addSeparator();
    Attach = Menu->addAction("Attach...");
    Attach->setObjectName("actAttach");
    Remove = Menu->addAction("Remove");
    Remove->setObjectName("actRemove");
    Menu->addSeparator();
    Display = Menu->addAction("Display...");
    Display->setObjectName("actDisplay");
    DisplayAll = Menu->addAction("Display All...");
    DisplayAll->setObjectName("actDisplayAll");

    QObject::connect(AttachButton, &QPushButton::clicked, &Frame, [this] { Frame.AttachFile(); });
    QObject::connect(Attach, &QAction::triggered, &Frame, [this] { Frame.AttachFile(); });
    QObject::connect(Remove, &QAction::triggered, &Frame, [this] { RemoveSelected(); });
    QObject::connect(Display, &QAction::triggered, &Frame, [this] { DisplaySelected(true); });
    QObject::connect(DisplayAll, &QAction::triggered, &Frame, [this] { Frame.DisplayAttachments(Entries); });
    QObject::connect(SelectAll, &QAction::triggered, List, &QListWidget::selectAll);
    QObject::connect(List, &QListWidget::itemDoubleClicked, &Frame, [this] { DisplaySelected(false); });
    // The position arrives in the coordinates of the viewport, not of the list's outer frame, so
    // the viewport has to convert it.
    QObject::connect(List, &QWidget::customContextMenuRequested, &Frame,
                     [this](const QPoint& pos) { ShowMenu(List->viewport()->mapToGlobal(pos)); });
}

TfraAttachment::TfraAttachment(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(*this))
{
    // Build comes first, since the two calls after it use the controls it creates.
    d->Build();
    d->ApplyReadOnlyLook();
    setFixedHeight(d->HeightFor(1));
}

// Defined here because destroying the pointer to Private needs the complete type.
TfraAttachment::~TfraAttachment() = default;

// Resets the frame for a new use: entries are dropped and both callbacks replaced, while the
// default folder is kept. It ends in ReLayout and not Changed, so the host's new OnChange is not
// called for the reset.
void TfraAttachment::Initialize(bool readOnly, bool autoHide, AddCheck onAttachmentAdd, Notify onChange)
{
    d->ReadOnly = readOnly;
    d->AutoHide = autoHide;
    d->OnAttachmentAdd = std::move(onAttachmentAdd);
    d->OnChange = std::move(onChange);
    setMinimumHeight(d->HeightFor(1));
    d->Entries.clear();
    d->List->clear();
    d->ApplyReadOnlyLook();
    d->ReLayout();
}

// Applies to later additions; entries already listed are not asked about again.
void TfraAttachment::SetAddCheck(AddCheck onAttachmentAdd)
{
    d->OnAttachmentAdd = std::move(onAttachmentAdd);
}

const QStringList& TfraAttachment::GetAttachments() const
{
    // A reference to the live list, which changes with the frame. Copy it if it has to survive a
    // Clear or a removal.
    return d->Entries;
}

void TfraAttachment::AddAttachment(const QString& entry, bool update)
{
    // An empty, repeated or refused entry causes no notice. With update false the caller has to
    // see to the layout, for instance by making the last addition with update true.
    if (d->Add(entry) && update)
        d->Changed();
}

// Adds to what is already listed and does not clear first. OnChange comes once at the end, however
// many entries were taken.
void TfraAttachment::LoadFromList(const QStringList& entries, bool skipInline)
{
    for (const QString& entry : entries)
        if (!skipInline || !HasCidMarker(entry))
            d->Add(entry);
    d->Changed();
}

void TfraAttachment::LoadFromField(const QString& field, bool skipInline)
{
    Clear();
    // An empty field is laid out without telling the host through OnChange.
    if (field.isEmpty()) {
        d->ReLayout();
        return;
    }
    // The pair \r\n stands first in the pattern so that it counts as one break. Blank lines are
    // skipped: "a.pdf\r\n\r\nb.pdf" gives two entries.
    LoadFromList(field.split(QRegularExpression("\r\n|\r|\n"), Qt::SkipEmptyParts), skipInline);
}

// Empties both lists and nothing more; height, visibility and notice are left to the caller, as in
// LoadFromField.
void TfraAttachment::Clear()
{
    d->Entries.clear();
    d->List->clear();
}

void TfraAttachment::SetDefaultFolder(const QString& folder)
{
    d->DefaultFolder = folder;
}

QString TfraAttachment::DefaultFolder() const
{
    return d->DefaultFolder;
}

void TfraAttachment::AttachFile()
{
    if (d->ReadOnly)
        return;
    TProgramSettings& settings = Instance<TProgramSettings>();
    FileChoice choice{.Title = "Attach File", .Filter = "All Files|*.*"};
    // The frame's own folder takes precedence. If it is set but does not exist, no starting folder
    // is given and the program-wide one is not tried.
    if (!d->DefaultFolder.isEmpty()) {
        if (QFileInfo(d->DefaultFolder).isDir())
            choice.InitialPath = QDir::cleanPath(d->DefaultFolder) + '/';
    } else if (!settings.DefaultAttachmentFolder.isEmpty() && QFileInfo(settings.DefaultAttachmentFolder).isDir()) {
        choice.InitialPath = QDir::cleanPath(settings.DefaultAttachmentFolder) + '/';
    }
    const QStringList files = PromptForOpenFiles(choice);
    if (files.isEmpty())
        return;
    // The folder of the first file becomes the program-wide starting folder, even if the host then
    // refuses the files.
    settings.DefaultAttachmentFolder = QFileInfo(files.first()).absolutePath();
    for (const QString& file : files)
        d->Add(file);
    d->Changed();
}

// The path is taken as typed, without a look at the disk, because its fields have no values yet.
// Text with neither a field nor an existing file is accepted too and is drawn as missing.
void TfraAttachment::AddPersonalizedAttachment()
{
    if (d->ReadOnly)
        return;
    const std::optional<QString> path =
        PromptForText({.Caption = "Specify Personalized Attachment",
                       .Label = "Specify an attachment path containing personalization fields:"});
    if (!path || path->isEmpty() || d->Listed(*path))
        return;
    if (d->Add(*path))
        d->Changed();
}

bool TfraAttachment::IsReadOnly() const
{
    return d->ReadOnly;
}

void TfraAttachment::DisplayAttachments(const QStringList& entries)
{
    for (const QString& entry : entries) {
        const QString file = CidMarkerFileName(entry);
        // Checked at the moment of opening, since a file may have gone after the list was drawn. A
        // missing one is reported and the loop goes on; the message names the file when several
        // were asked for.
        if (QFileInfo(file).isFile()) {
            ShellOpen(file);
            continue;
        }
        if (entries.size() == 1)
            ShowWarning("The selected file is no longer available.");
        else
            ShowWarning("The following file is no longer available:\n\n" + file);
    }
}
