#include "ui/controls/processing_summary_dialog.h"

#include "app/program_settings.h"
#include "foundation/clipboard.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/processing_summary_models.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

/// Draws an item's removal date at the right of its row, where it does not cover the item's own text.
class RemovalDateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QString note = index.data(FailureTreeModel::RemovalNoteRole).toString();
        if (note.isEmpty())
            return;
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* view = option.widget;
        const QStyle* style = view ? view->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
        const QFontMetrics metrics(item.font);
        const int textEnd = textRect.left() + metrics.horizontalAdvance(item.text);

        int edge = option.rect.right();
        if (const auto* itemView = qobject_cast<const QAbstractItemView*>(view))
            edge = std::min(edge, itemView->viewport()->width() - 4);
        const int width = metrics.horizontalAdvance(note);
        const int left = edge - 8 - width;
        if (left <= textEnd)
            return;
        painter->save();
        painter->setFont(item.font);
        painter->setPen(
            option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(left, option.rect.top(), width, option.rect.height()),
                          Qt::AlignRight | Qt::AlignVCenter, note);
        painter->restore();
    }
};

QToolButton* MakeToolButton(QWidget* parent, const char* name, const char* icon, const QString& text,
                            const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon::fromTheme(icon));
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

ProcessingSummaryDialog::ProcessingSummaryDialog(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel(this)), lblFailures(new QLabel(this)),
      btnSave(MakeToolButton(this, "btnSave", "document-save", "&Save...", "Save the results to a file")),
      btnCopy(MakeToolButton(this, "btnCopy", "edit-copy", "C&opy", "Copy the results to the clipboard")),
      trvFailures(new QTreeView(this)), lbxRemovalRecord(new QListView(this)),
      chkAlwaysShowFailures(new QCheckBox("&Always show processing errors", this)),
      btnOK(MakeButton(this, "btnOK", "OK")), btnCancel(MakeButton(this, "btnCancel", "Cancel")),
      btnClose(MakeButton(this, "btnClose", "Close")), m_failures(new FailureTreeModel(this)),
      m_removalRecord(new RemovalRecordModel(this))
{
    setObjectName("dlgProcessingErrors");
    setWindowTitle("Processing Summary");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    lblHeading->setTextFormat(Qt::PlainText);
    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    lblHeading->setFont(headingFont);
    lblFailures->setObjectName("lblFailures");
    lblFailures->setTextFormat(Qt::PlainText);

    trvFailures->setObjectName("trvFailures");
    trvFailures->setModel(m_failures);
    trvFailures->setHeaderHidden(true);
    trvFailures->setUniformRowHeights(true);
    trvFailures->setSelectionMode(QAbstractItemView::ExtendedSelection);
    trvFailures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvFailures->setItemDelegate(new RemovalDateDelegate(trvFailures));
    trvFailures->header()->setStretchLastSection(true);
    trvFailures->installEventFilter(this);

    lbxRemovalRecord->setObjectName("lbxRemovalRecord");
    lbxRemovalRecord->setModel(m_removalRecord);
    lbxRemovalRecord->setUniformItemSizes(true);
    lbxRemovalRecord->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbxRemovalRecord->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbxRemovalRecord->hide();

    chkAlwaysShowFailures->setObjectName("chkAlwaysShowFailures");
    chkAlwaysShowFailures->setToolTip("Specifies whether this dialog should be displayed every time you are "
                                      "adding/removing entries to your database and a failure is encountered");
    btnOK->setToolTip("Start processing of the entries listed above");

    auto* top = new QHBoxLayout;
    top->addWidget(lblHeading, 1);
    top->addWidget(btnSave, 0, Qt::AlignTop);
    top->addWidget(btnCopy, 0, Qt::AlignTop);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkAlwaysShowFailures);
    bottom->addStretch(1);
    bottom->setSpacing(8);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblFailures);
    layout->addWidget(trvFailures, 1);
    layout->addWidget(lbxRemovalRecord, 1);
    layout->addLayout(bottom);

    connect(btnSave, &QToolButton::clicked, this, &ProcessingSummaryDialog::SaveToFile);
    connect(btnCopy, &QToolButton::clicked, this, &ProcessingSummaryDialog::CopySummaryToClipboard);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    SetButtonMode(false);
    SetEditorSize(*this, 90, 26);
}

ProcessingSummaryDialog::~ProcessingSummaryDialog() = default;

void ProcessingSummaryDialog::SetButtonMode(bool askContinue)
{
    btnClose->setVisible(!askContinue);
    btnOK->setVisible(askContinue);
    btnCancel->setVisible(askContinue);
    (askContinue ? btnOK : btnClose)->setDefault(true);
}

void ProcessingSummaryDialog::SetFailures(const QString& heading, const QStringList& sortedLines, bool askContinue,
                                          bool showCheckBox)
{
    m_showingRemovalRecord = false;
    lblHeading->setText(heading);
    SetButtonMode(askContinue);
    m_failures->SetGroups(GroupFailureLines(sortedLines));
    // Expanded one by one while the reset's layout is still pending, the view lays out once. expandAll grows far
    // worse than linearly: minutes for the summary of a large import.
    for (int row = 0; row < m_failures->rowCount(); ++row)
        trvFailures->expand(m_failures->index(row, 0));
    trvFailures->clearSelection();
    if (m_failures->rowCount() > 0)
        trvFailures->scrollTo(m_failures->index(0, 0), QAbstractItemView::PositionAtTop);
    lblFailures->setText(FailureCountText(sortedLines.size()));
    chkAlwaysShowFailures->setVisible(showCheckBox);
    trvFailures->show();
    lbxRemovalRecord->hide();
}

void ProcessingSummaryDialog::SetRemovalRecord(const QString& heading, const QString& text)
{
    m_showingRemovalRecord = true;
    setWindowTitle("Removal record");
    lblHeading->setText(heading);
    lblFailures->setText("Details:");
    QStringList lines = QString(text).remove(u'\r').split(u'\n');
    m_removalRecord->SetLines(std::move(lines));
    trvFailures->hide();
    lbxRemovalRecord->show();
    chkAlwaysShowFailures->hide();
    SetButtonMode(false);
}

QString ProcessingSummaryDialog::BuildSummaryText(bool all) const
{
    QString text;
    if (m_showingRemovalRecord) {
        text = lblHeading->text() + "\n\n";
        for (const QString& line : m_removalRecord->Lines())
            text += (line.startsWith(u'*') ? RemovalSectionTitle(line).toUpper() : line) + '\n';
        return text;
    }
    if (all)
        text = lblHeading->text() + '\n';
    const QItemSelectionModel* selection = trvFailures->selectionModel();
    for (int row = 0; row < m_failures->rowCount(); ++row) {
        const QModelIndex group = m_failures->index(row, 0);
        if (all || selection->isSelected(group))
            text += '\n' + group.data().toString().toUpper() + '\n';
        for (int child = 0; child < m_failures->rowCount(group); ++child) {
            const QModelIndex item = m_failures->index(child, 0, group);
            if (all || selection->isSelected(item))
                text += item.data().toString() + '\n';
        }
    }
    return text;
}

void ProcessingSummaryDialog::CopySummaryToClipboard()
{
    const QAbstractItemView* view = m_showingRemovalRecord ? static_cast<QAbstractItemView*>(lbxRemovalRecord)
                                                           : static_cast<QAbstractItemView*>(trvFailures);
    SetClipboardText(BuildSummaryText(view->selectionModel()->selectedIndexes().size() < 2));
}

void ProcessingSummaryDialog::SaveToFile()
{
    const QString file = PromptForSaveFile({.Title = "Save Errors to File", .Filter = "Text Files (*.txt)|*.txt"});
    if (file.isEmpty())
        return;
    if (QFileInfo::exists(file) &&
        !Confirm(Format("A file named %s already exists. Are you sure you want to overwrite it?", file)))
        return;
    if (!SaveFileText(file, BuildSummaryText(true)))
        ShowError("The file could not be written: " + file);
}

bool ProcessingSummaryDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == trvFailures && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier) {
            if (key->key() == Qt::Key_A) {
                trvFailures->selectAll();
                return true;
            }
            if (key->key() == Qt::Key_C) {
                CopySummaryToClipboard();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProcessingSummaryDialog::showEvent(QShowEvent* event)
{
    chkAlwaysShowFailures->setChecked(Instance<TProgramSettings>().AlwaysShowProcessingFailures);
    QDialog::showEvent(event);
}

void ProcessingSummaryDialog::done(int result)
{
    if (chkAlwaysShowFailures->isVisibleTo(this))
        Instance<TProgramSettings>().AlwaysShowProcessingFailures = chkAlwaysShowFailures->isChecked();
    QDialog::done(result);
}

bool WindowProcessingSummaryView::ShowSummary(const QString& heading, const QStringList& sortedLines, bool askContinue,
                                              bool showCheckBox)
{
    if (RunIsUnattended()) {
        // A summary may hold thousands of lines: the first ones tell the owner where to look.
        constexpr int kLoggedLines = 20;
        QString text =
            heading + " " + FailureCountText(sortedLines.size()) + " " + sortedLines.mid(0, kLoggedLines).join("; ");
        if (sortedLines.size() > kLoggedLines)
            text += "; ...";
        LogUnseenPrompt(text, "OK");
        return ProcessingSummaryView::ShowSummary(heading, sortedLines, askContinue, showCheckBox);
    }
    ProcessingSummaryDialog dialog(DialogOwner());
    dialog.SetFailures(heading, sortedLines, askContinue, showCheckBox);
    const bool ok = dialog.exec() == QDialog::Accepted;
    return ok || !askContinue;
}

void WindowProcessingSummaryView::ShowRemovalRecord(const QString& heading, const QString& text)
{
    if (RunIsUnattended()) {
        LogUnseenPrompt(heading + ": " + text, "OK");
        ProcessingSummaryView::ShowRemovalRecord(heading, text);
        return;
    }
    ProcessingSummaryDialog dialog(DialogOwner());
    dialog.SetRemovalRecord(heading, text);
    dialog.exec();
}
