#pragma once

#include "foundation/ini_file.h"

#include <QColor>
#include <QString>

// The look of the charts: the two activity charts and the statistics charts, all in [Charts].

/// One activity chart; its keys are the chart's prefix followed by the field's name.
struct TChartSettings {
    QColor BarColor1;
    QColor BarColor2;
    int MinYValue = 0;
    quint8 Style = 1;
    int WeekCount = 52;
    bool UniqueOnly = true;
    quint8 TimeScale = 1;

    void Load(const IniFile& ini, const QString& prefix, QColor defaultColor1, QColor defaultColor2);
    void Save(IniFile& ini, const QString& prefix) const;
};

/// The main window's chart and the sending chart, each with its own colours.
struct TActivityCharts {
    static constexpr const char* kMainPrefix = "MainChart";
    static constexpr const char* kSendingPrefix = "SendingChart";
    static inline const QColor kMainColor1{72, 72, 255}, kMainColor2{0, 0, 160};
    static inline const QColor kSendingColor1{0, 157, 79}, kSendingColor2{0, 111, 55};

    TChartSettings MainChart{.BarColor1 = kMainColor1, .BarColor2 = kMainColor2};
    TChartSettings SendingChart{.BarColor1 = kSendingColor1, .BarColor2 = kSendingColor2};

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

struct TStatsChartSettings {
    bool StatsChartsVerticalLabels = false;
    bool StatsChartsShowLegends = true;
    bool StatsChartsShowBounces = true;
    bool StatsChartsShowAdminDeletes = true;
    bool StatsChartsShowSendBounces = true;
    bool StatsChartsShowSendResponses = true;
    bool StatsChartsStackColumns = false;
    quint8 StatsChartsTimeScale = 1;
    quint8 StatsChartsStyle = 1;
    int StatsChartsGroupColumns = 0;

    /// The days that the time scale spans.
    int GetTimeScaleDays() const;

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};
