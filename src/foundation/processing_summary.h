#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The summary of a batch run's failures (adding, removing or bouncing the addresses of a list, bulk changes,
// synchronisation), and the removal record of one address. Logic calls these; the program shows them in a window,
// and a program that nobody watches only logs them.
//
// A failure line is the error text, "|" and the item (usually an address). The error may end in " (Removed " and a
// date, when the item had been removed before; a line without "|" is an item whose error is not known.

/// Shows the failures grouped by error. The lines are sorted in place (SortFailureLines). With askContinue the
/// user chooses OK or Cancel, and the result is false for anything but OK; otherwise it is always true.
/// showCheckBox offers the switch that says whether such summaries are shown at all.
bool ShowProcessingSummary(const QString& heading, QStringList& failureLines, bool askContinue, bool showCheckBox);

/// Shows the lines of the text: lines that start with "*" are section titles.
void ShowRemovalRecord(const QString& heading, const QString& text);

/// One item below an error.
struct FailureItem {
    QString Text;
    QString RemovalNote;  ///< " (Removed " and the date, or empty.
};

/// The items of one error, in the order of the sorted lines.
struct FailureGroup {
    QString Error;
    QList<FailureItem> Items;

    /// "Error (count)", with thousands separators.
    QString Caption() const;
};

/// Sorts the lines by the error as the summary shows it (without a removal date; "Unknown Error" for a line without an
/// item), then by the item, without regard to case; a line that repeats the one before it but for case is dropped.
void SortFailureLines(QStringList& lines);
/// Groups sorted lines: a new group starts wherever the error text changes (case counts). Lines with an empty error
/// are skipped; a line without an item becomes the item of "Unknown Error".
QList<FailureGroup> GroupFailureLines(const QStringList& sortedLines);
/// "The following error was encountered:" for one line, else "%s errors were encountered:".
QString FailureCountText(qsizetype lineCount);
/// A removal record's section title ("*" and the title) gives the title; other lines give nothing.
QString RemovalSectionTitle(const QString& line);

/// The window side. The default logs what it would show and answers as if OK had been pressed.
class ProcessingSummaryView {
public:
    virtual ~ProcessingSummaryView() = default;

    /// The lines are sorted already.
    virtual bool ShowSummary(const QString& heading, const QStringList& sortedLines, bool askContinue,
                             bool showCheckBox);
    virtual void ShowRemovalRecord(const QString& heading, const QString& text);
};
