#include "foundation/processing_summary.h"

#include "foundation/debug_log.h"
#include "foundation/text.h"
#include "platform/program_state.h"

#include <algorithm>

namespace {

const QString kRemovedMarker = QStringLiteral(" (Removed ");

}  // namespace

QString FailureGroup::Caption() const
{
    return Error + " (" + FormatThousands(Items.size()) + ')';
}

void SortFailureLines(QStringList& lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    const auto repeats = std::unique(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) == 0;
    });
    lines.erase(repeats, lines.end());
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
            error = QStringLiteral("Unknown Error");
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
