#pragma once

#include "platform/date_time.h"

#include <QStringList>

/// The periods of the list's statistics summary, in the order the properties dialog offers them.
enum class SummaryPeriod { ThisYear = 0, LastTwelveMonths = 1, AllTime = 2 };

/// The summary of the statistics rows dated from the period's start: the period, the largest and smallest
/// membership, the biggest group, the busiest days and the messages sent. Each line is the label, ":" and "|"
/// followed by the value. Of equal maxima (and minima) the later row wins.
QStringList BuildStatisticsSummary(SummaryPeriod period, DateTime now);
