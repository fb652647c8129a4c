#include "foundation/processing_summary.h"

#include "foundation/debug_log.h"
#include "foundation/text.h"
#include "platform/program_state.h"

#include <algorithm>

namespace {

const QString kRemovedMarker = QStringLiteral(" (Removed ");
const QString kUnknownError = QStringLiteral("Unknown Error");

}  // namespace

QString FailureGroup::Caption() const
{
    return Error + " (" + FormatThousands(Items.size()) + ')';
}

void SortFailureLines(QStringList& lines)
{
    // Ordered by the error as it is shown, without its removal date, so that an error's items stay together
    // whether or not they had been removed; then by the item.
    struct Line {
        QString Error;
        QString Item;
        QString Text;
    };
    QList<Line> keyed;
    keyed.reserve(lines.size());
    for (QString& text : lines) {
        const qsizetype bar = text.indexOf(u'|');
        QString error = bar < 0 ? text : text.left(bar);
        QString item = bar < 0 ? QString() : text.mid(bar + 1);
        if (const qsizetype marker = error.indexOf(kRemovedMarker); marker >= 0)
            error.truncate(marker);
        if (item.isEmpty() && !error.isEmpty()) {
            error = kUnknownError;
            item = text;
        }
        keyed.append({.Error = std::move(error), .Item = std::move(item), .Text = std::move(text)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Line& a, const Line& b) {
        if (const int byError = QString::compare(a.Error, b.Error, Qt::CaseInsensitive))
            return byError < 0;
        if (const int byCase = QString::compare(a.Error, b.Error, Qt::CaseSensitive))
            return byCase < 0;
        return QString::compare(a.Item, b.Item, Qt::CaseInsensitive) < 0;
    });
    lines.clear();
    for (Line& line : keyed)
        if (lines.isEmpty() || QString::compare(lines.last(), line.Text, Qt::CaseInsensitive) != 0)
            lines.append(std::move(line.Text));
}

QList<FailureGroup> GroupFailureLines(const QStringList& sortedLines)
{
    QList<FailureGroup> groups;
    for (const QString& line : sortedLines) {
        const qsizetype bar = line.indexOf(u'|');
        QString error = bar < 0 ? line : line.left(bar);
        QString item = bar < 0 ? QString() : line.mid(bar + 1);
        QString removal;
        if (const qsizetype marker = error.indexOf(kRemovedMarker); marker >= 0) {
            removal = kRemovedMarker + error.mid(marker + kRemovedMarker.size());
            error.truncate(marker);
        }
        if (error.isEmpty())
            continue;
        if (item.isEmpty()) {
            item = line;
            error = kUnknownError;
            removal.clear();
        }
        if (groups.isEmpty() || groups.last().Error != error)
            groups.append({.Error = error, .Items = {}});
        groups.last().Items.append({.Text = item, .RemovalNote = removal});
    }
    return groups;
}

QString FailureCountText(qsizetype lineCount)
{
    if (lineCount == 1)
        return QStringLiteral("The following error was encountered:");
    return Format("%s errors were encountered:", FormatThousands(lineCount));
}

QString RemovalSectionTitle(const QString& line)
{
    return line.startsWith(u'*') ? line.mid(1) : QString();
}

bool ShowProcessingSummary(const QString& heading, QStringList& failureLines, bool askContinue, bool showCheckBox)
{
    SortFailureLines(failureLines);
    return Instance<ProcessingSummaryView>().ShowSummary(heading, failureLines, askContinue, showCheckBox);
}

void ShowRemovalRecord(const QString& heading, const QString& text)
{
    Instance<ProcessingSummaryView>().ShowRemovalRecord(heading, text);
}

bool ProcessingSummaryView::ShowSummary(const QString& heading, const QStringList& sortedLines, bool /*askContinue*/,
                                        bool /*showCheckBox*/)
{
    if (!DebugLogEnabled())
        return true;
    AddToDebugLog(u"ShowProcessingSummary", u"%s %s", heading, FailureCountText(sortedLines.size()));
    for (const QString& line : sortedLines)
        AddToDebugLog(u"ShowProcessingSummary", line);
    return true;
}

void ProcessingSummaryView::ShowRemovalRecord(const QString& heading, const QString& text)
{
    AddToDebugLog(u"ShowRemovalRecord", u"%s: %s", heading, text);
}
