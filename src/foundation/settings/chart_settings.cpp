#include "foundation/settings/chart_settings.h"

#include "foundation/settings/setting_keys.h"

// TChartSettings

namespace {

using CS = TChartSettings;
const SettingKey<CS> kChartKeys[] = {
    {"Charts", "BarColor1", &CS::BarColor1}, {"Charts", "BarColor2", &CS::BarColor2},
    {"Charts", "MinYValue", &CS::MinYValue}, {"Charts", "Style", &CS::Style},
    {"Charts", "WeekCount", &CS::WeekCount}, {"Charts", "UniqueOnly", &CS::UniqueOnly},
    {"Charts", "TimeScale", &CS::TimeScale},
};

}  // namespace

void TChartSettings::Load(const IniFile& ini, const QString& prefix, QColor defaultColor1, QColor defaultColor2)
{
    LoadKeys<CS>(ini, *this, kChartKeys, {.BarColor1 = defaultColor1, .BarColor2 = defaultColor2}, {.Prefix = prefix});
}

void TChartSettings::Save(IniFile& ini, const QString& prefix) const
{
    SaveKeys<CS>(ini, *this, kChartKeys, {.Prefix = prefix});
}

void TActivityCharts::Load(const IniFile& ini)
{
    MainChart.Load(ini, kMainPrefix, kMainColor1, kMainColor2);
    SendingChart.Load(ini, kSendingPrefix, kSendingColor1, kSendingColor2);
}

void TActivityCharts::Save(IniFile& ini) const
{
    MainChart.Save(ini, kMainPrefix);
    SendingChart.Save(ini, kSendingPrefix);
}

// TStatsChartSettings

namespace {

using ST = TStatsChartSettings;
const SettingKey<ST> kStatsChartKeys[] = {
    {"Charts", "StatsChartsVerticalLabels", &ST::StatsChartsVerticalLabels},
    {"Charts", "StatsChartsShowLegends", &ST::StatsChartsShowLegends},
    {"Charts", "StatsChartsShowBounces", &ST::StatsChartsShowBounces},
    {"Charts", "StatsChartsShowAdminDeletes", &ST::StatsChartsShowAdminDeletes},
    {"Charts", "StatsChartsShowSendBounces", &ST::StatsChartsShowSendBounces},
    {"Charts", "StatsChartsShowSendResponses", &ST::StatsChartsShowSendResponses},
    {"Charts", "StatsChartsStackColumns", &ST::StatsChartsStackColumns},
    {"Charts", "StatsChartsTimeScale", &ST::StatsChartsTimeScale},
    {"Charts", "StatsChartsStyle", &ST::StatsChartsStyle},
    {"Charts", "StatsChartsGroupColumns", &ST::StatsChartsGroupColumns},
};

}  // namespace

int TStatsChartSettings::GetTimeScaleDays() const
{
    switch (StatsChartsTimeScale) {
    case 0: return 30;
    case 1: return 182;
    case 3: return 1825;
    case 4: return 7300;
    default: return 730;
    }
}

void TStatsChartSettings::Load(const IniFile& ini)
{
    LoadKeys<ST>(ini, *this, kStatsChartKeys, ST{});
}

void TStatsChartSettings::Save(IniFile& ini) const
{
    SaveKeys<ST>(ini, *this, kStatsChartKeys);
}
