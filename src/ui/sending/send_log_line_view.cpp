#include "ui/sending/send_log_line_view.h"

#include "foundation/prompts.h"
#include "platform/events.h"
#include "ui/controls/text_control_helpers.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {

/// Lines are found in blocks: the view keeps where every block begins and reads a block when a row of it shows.
constexpr qint64 kLinesPerBlock = 256;
/// What the first look reads, enough for the first screens; then each idle step.
constexpr qint64 kFirstPiece = 256 * 1024;
constexpr qint64 kIdlePiece = 2 * 1024 * 1024;
constexpr int kCachedBlocks = 16;

QString DecodeLine(QByteArray bytes)
{
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

}  // namespace

class SendLogModel : public QAbstractListModel {
public:
    SendLogModel()
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            ReadPiece(kIdlePiece);
            if (!m_complete)
                m_timer.start();
        });
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(RowsShown()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return Line(index.row());
    }

    void Reset()
    {
        beginResetModel();
        m_timer.stop();
        m_file.close();
        m_file.setFileName({});
        m_text.clear();
        m_blockStarts.clear();
        m_cache.clear();
        m_cacheOrder.clear();
        m_lines = 0;
        m_scanned = 0;
        m_complete = true;
        endResetModel();
    }

    bool Open(const QString& fileName)
    {
        Reset();
        m_file.setFileName(fileName);
        if (!m_file.open(QIODevice::ReadOnly)) {
            m_file.setFileName({});
            return false;
        }
        m_complete = false;
        ReadPiece(kFirstPiece);
        if (!m_complete)
            m_timer.start();
        return true;
    }

    void SetText(const QString& text)
    {
        Reset();
        beginResetModel();
        m_text = text.split('\n');
        for (QString& line : m_text)
            if (line.endsWith('\r'))
                line.chop(1);
        endResetModel();
    }

    QString FileName() const { return m_file.fileName(); }
    bool IsComplete() const { return m_complete; }
    qint64 Lines() const { return m_file.isOpen() ? m_lines : m_text.size(); }
    /// A list view counts its rows in int.
    qint64 RowsShown() const { return std::min<qint64>(Lines(), std::numeric_limits<int>::max()); }

    /// Learns where further lines begin, reading up to the number of bytes; rows for them appear.
    void ReadPiece(qint64 bytes)
    {
        if (m_complete || !m_file.isOpen())
            return;
        if (!m_file.seek(m_scanned)) {
            Finish();
            return;
        }
        const QByteArray piece = m_file.read(bytes);
        const qint64 before = m_lines;
        qint64 found = m_lines;
        for (qsizetype at = piece.indexOf('\n'); at >= 0; at = piece.indexOf('\n', at + 1)) {
            if (found % kLinesPerBlock == 0)
                m_blockStarts.append(m_lineStart);
            ++found;
            m_lineStart = m_scanned + at + 1;
        }
        m_scanned += piece.size();
        const bool atEnd = piece.size() < bytes || m_scanned >= m_file.size();
        // The last line may lack its line break.
        if (atEnd && m_lineStart < m_scanned) {
            if (found % kLinesPerBlock == 0)
                m_blockStarts.append(m_lineStart);
            ++found;
            m_lineStart = m_scanned;
        }
        AddRows(before, found);
        if (atEnd)
            Finish();
    }

    void CompleteNow()
    {
        while (!m_complete)
            ReadPiece(kIdlePiece * 4);
    }

    /// Makes sure that the row has been found, when the log has it.
    bool Reach(qint64 row)
    {
        while (row >= Lines() && !m_complete)
            ReadPiece(kIdlePiece);
        return row < Lines();
    }

    QString Line(qint64 row) const
    {
        if (!m_file.isOpen())
            return row >= 0 && row < m_text.size() ? m_text[row] : QString();
        if (row < 0 || row >= m_lines)
            return {};
        const QStringList& block = Block(row / kLinesPerBlock);
        const qint64 inBlock = row % kLinesPerBlock;
        return inBlock < block.size() ? block[inBlock] : QString();
    }

    /// The lines of a block, read from the file; a few recent blocks are kept.
    const QStringList& Block(qint64 block) const
    {
        if (const auto found = m_cache.constFind(block); found != m_cache.cend())
            return *found;
        if (m_cacheOrder.size() >= kCachedBlocks)
            m_cache.remove(m_cacheOrder.takeFirst());
        QStringList lines;
        const qint64 first = block * kLinesPerBlock;
        const qint64 count = std::min(kLinesPerBlock, m_lines - first);
        if (m_file.seek(m_blockStarts[block])) {
            while (lines.size() < count) {
                const QByteArray bytes = m_file.readLine();
                if (bytes.isEmpty())
                    break;
                lines.append(DecodeLine(bytes));
            }
        }
        m_cacheOrder.append(block);
        return *m_cache.insert(block, lines);
    }

private:
    void AddRows(qint64 before, qint64 after)
    {
        if (after == before)
            return;
        const qint64 shownBefore = std::min<qint64>(before, std::numeric_limits<int>::max());
        const qint64 shownAfter = std::min<qint64>(after, std::numeric_limits<int>::max());
        // The last block read before may have been short.
        m_cache.remove(before / kLinesPerBlock);
        m_cacheOrder.removeAll(before / kLinesPerBlock);
        if (shownAfter > shownBefore)
            beginInsertRows({}, int(shownBefore), int(shownAfter - 1));
        m_lines = after;
        if (shownAfter > shownBefore)
            endInsertRows();
    }

    void Finish()
    {
        m_complete = true;
        m_timer.stop();
    }

    mutable QFile m_file;
    QStringList m_text;
    QList<qint64> m_blockStarts;
    qint64 m_lines = 0;
    qint64 m_scanned = 0;    ///< bytes looked at
    qint64 m_lineStart = 0;  ///< where the line after the last one found begins
    bool m_complete = true;
    QTimer m_timer;
    mutable QHash<qint64, QStringList> m_cache;
    mutable QList<qint64> m_cacheOrder;
};

namespace {

/// Marks the text that the last find matched inside its line.
class MatchDelegate : public QStyledItemDelegate {
public:
    MatchDelegate(const SendLogLineView& view) : QStyledItemDelegate(const_cast<SendLogLineView*>(&view)), m_view(view)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (index.row() != m_view.MatchRow() || m_view.MatchLength() <= 0)
            return;
        const QString line = index.data().toString();
        const QFontMetrics metrics(option.font);
        const int margin = option.widget ? option.widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1 : 3;
        const int left = option.rect.left() + margin + metrics.horizontalAdvance(line.left(m_view.MatchColumn()));
        const int width = metrics.horizontalAdvance(line.mid(m_view.MatchColumn(), m_view.MatchLength()));
        QColor mark = option.palette.color(QPalette::Highlight).lighter(160);
        mark.setAlpha(140);
        painter->fillRect(QRect(left, option.rect.top() + 1, width, option.rect.height() - 2), mark);
    }

private:
    const SendLogLineView& m_view;
};

}  // namespace

SendLogLineView::SendLogLineView(QWidget* parent) : QListView(parent), m_model(std::make_unique<SendLogModel>())
{
    setObjectName("memLog");
    setModel(m_model.get());
    setItemDelegate(new MatchDelegate(*this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

SendLogLineView::~SendLogLineView()
{
    *m_alive = false;
    setModel(nullptr);
}

bool SendLogLineView::LoadFile(const QString& fileName)
{
    m_matchRow = -1;
    m_matchColumn = -1;
    return m_model->Open(fileName);
}

void SendLogLineView::ShowText(const QString& text)
{
    m_matchRow = -1;
    m_matchColumn = -1;
    m_model->SetText(text);
}

void SendLogLineView::Clear()
{
    m_matchRow = -1;
    m_matchColumn = -1;
    m_model->Reset();
}

QString SendLogLineView::FileName() const
{
    return m_model->FileName();
}

qint64 SendLogLineView::LineCount() const
{
    return m_model->Lines();
}

bool SendLogLineView::IsComplete() const
{
    return m_model->IsComplete();
}

void SendLogLineView::Complete()
{
    m_model->CompleteNow();
}

QString SendLogLineView::Line(qint64 row) const
{
    return m_model->Line(row);
}

bool SendLogLineView::Find(const QString& text, bool fromStart)
{
    qint64 row = 0;
    int column = 0;
    if (!fromStart && m_matchRow >= 0 && text.compare(m_matchText, Qt::CaseInsensitive) == 0) {
        row = m_matchRow;
        column = m_matchColumn + 1;
    } else if (!fromStart && currentIndex().isValid() && selectionModel()->isSelected(currentIndex())) {
        row = currentIndex().row() + 1;
    }
    const std::shared_ptr<bool> alive = m_alive;
    while (!text.isEmpty() && m_model->Reach(row)) {
        const int at = m_model->Line(row).indexOf(text, column, Qt::CaseInsensitive);
        if (at >= 0) {
            m_matchText = text;
            m_matchRow = row;
            m_matchColumn = at;
            const QModelIndex found = m_model->index(int(std::min<qint64>(row, std::numeric_limits<int>::max())));
            setCurrentIndex(found);
            scrollTo(found, QAbstractItemView::PositionAtCenter);
            viewport()->update();
            setFocus();
            return true;
        }
        ++row;
        column = 0;
        // A search through a long log keeps the window alive.
        if (row % kLinesPerBlock == 0) {
            LetEventsThrough();
            if (!*alive)
                return false;
        }
    }
    Beep();
    return false;
}

bool SendLogLineView::HasSelection() const
{
    return selectionModel()->hasSelection();
}

QString SendLogLineView::SelectedOrAllText() const
{
    QList<std::pair<qint64, qint64>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        ranges.append({range.top(), range.bottom()});
    const bool all = ranges.size() == 1 && ranges[0].first == 0 && ranges[0].second + 1 >= m_model->RowsShown() &&
                     m_model->IsComplete();
    QString text;
    if (ranges.isEmpty() || all) {
        const auto next = LineReader();
        QString line;
        for (bool first = true; next(line); first = false)
            text += (first ? QString() : QStringLiteral("\n")) + line;
        return text;
    }
    std::sort(ranges.begin(), ranges.end());
    QStringList lines;
    for (const auto& [top, bottom] : ranges)
        for (qint64 row = top; row <= bottom; ++row)
            lines.append(m_model->Line(row));
    return lines.join('\n');
}

void SendLogLineView::CopyToClipboard() const
{
    QApplication::clipboard()->setText(SelectedOrAllText());
}

void SendLogLineView::SelectAllLines()
{
    m_model->CompleteNow();
    selectAll();
}

bool SendLogLineView::SaveTo(const QString& fileName) const
{
    QSaveFile output(fileName);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    if (!m_model->FileName().isEmpty()) {
        QFile input(m_model->FileName());
        if (!input.open(QIODevice::ReadOnly))
            return false;
        while (!input.atEnd()) {
            const QByteArray piece = input.read(1024 * 1024);
            if (piece.isEmpty() && input.error() != QFileDevice::NoError)
                return false;
            if (output.write(piece) != piece.size())
                return false;
        }
    } else {
        const auto next = LineReader();
        QString line;
        for (bool first = true; next(line); first = false)
            output.write(((first ? QString() : QStringLiteral("\n")) + line).toUtf8());
    }
    return output.commit();
}

void SendLogLineView::Print(QPrinter& printer, const QString& title) const
{
    PrintLines(printer, LineReader(), font(), title);
}

std::function<bool(QString& line)> SendLogLineView::LineReader() const
{
    if (m_model->FileName().isEmpty()) {
        auto row = std::make_shared<qint64>(0);
        return [this, row](QString& line) {
            if (*row >= m_model->Lines())
                return false;
            line = m_model->Line((*row)++);
            return true;
        };
    }
    auto file = std::make_shared<QFile>(m_model->FileName());
    if (!file->open(QIODevice::ReadOnly))
        return [](QString&) { return false; };
    return [file](QString& line) {
        if (file->atEnd())
            return false;
        line = DecodeLine(file->readLine());
        return true;
    };
}

void SendLogLineView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAllLines();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier && OnFindNext) {
        OnFindNext();
        return;
    }
    QListView::keyPressEvent(event);
}
