#pragma once

#include "foundation/settings/chart_settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class TColorComboBox;
class TVtSpinEdit;
struct GraphSettingsRequest;

/// The settings of one of the home page's graphs, with the days of the recent activity shown beside it.
class TdlgGraphSettings : public QDialog {
public:
    explicit TdlgGraphSettings(QWidget* parent = nullptr);

    void SetSettings(const TChartSettings& settings);
    TChartSettings GetSettings() const;
    /// 1, 14 and 30 show as themselves; any other number of days as the last 7 days.
    void SetRecentActivityDays(int days);
    int GetRecentActivityDays() const;
    /// The captions of the form, its headings and the unique check box for the graph concerned.
    void SetCaptions(const GraphSettingsRequest& request);

private:
    QLabel* lblStyleHeading;
    QLabel* lblSettingsHeading;
    QLabel* lblActivityHeading;
    QComboBox* cmbStyle;
    TColorComboBox* cmbBarColor1;
    TColorComboBox* cmbBarColor2;
    QComboBox* cmbTimeScale;
    TVtSpinEdit* spnWeekCount;
    TVtSpinEdit* spnMinY;
    QCheckBox* chkUniqueUsers;
    QComboBox* cmbRecentActivity;
};

/// Shows the dialog for the request and, on OK, keeps its values there; true for OK.
bool EditGraphSettings(GraphSettingsRequest& request, QWidget* parent = nullptr);
