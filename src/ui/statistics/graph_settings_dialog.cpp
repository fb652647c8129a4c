/*
 * Builds the dialog for one graph's settings and carries the values from a request into its
 * controls and back. EditGraphSettings is the way in: it sets the captions, loads the settings and
 * the days, runs the dialog modally and, after OK, writes the controls' values over the request.
 * The setters fit stored numbers to the entries that the combo boxes have, and the getters give a
 * usable value even where no entry is chosen. The order of the combo entries matters, since their
 * indexes are the stored values.
 */
#include "ui/statistics/graph_settings_dialog.h"

#include "app/program_start.h"
#include "platform/program_state.h"
#include "ui/controls/color_combo_box.h"
#include "ui/controls/spin_edit.h"
#include "ui/main/graph_action_handlers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the pointer it was given, so that a control is created, named and assigned in one
// expression with its own type.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// Changes a copy of the label's own font, so that family and size stay those of the style. The
// label has no parent until the constructor puts it in the layout.
QLabel* Heading(const QString& text, const char* name)
{
    auto* label = Named(new QLabel(text), name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The letter after & in the text becomes the label's shortcut, and the buddy is the control that
// then gets the focus.
QLabel* Buddy(const QString& text, QWidget* control)
{
    auto* label = new QLabel(text);
    label->setBuddy(control);
    return label;
}

// Parallel to the entries of cmbRecentActivity: index 2 is "Last 14 days" and holds 14. A new
// entry needs its number here at the same place, and the bound in GetRecentActivityDays raised.
constexpr int kRecentDays[] = {1, 7, 14, 30};

}  // namespace

TdlgGraphSettings::TdlgGraphSettings(QWidget* parent) : QDialog(parent)
{
    setObjectName("dlgGraphSettings");
    setWindowTitle("Main Graph Settings");

    cmbStyle = Named(new QComboBox, "cmbStyle");
    // The index is stored as TChartSettings::Style, so a new style belongs at the end; inserting
    // one would change what saved settings mean.
    cmbStyle->addItems({"Standard 2D", "Standard 3D", "Enhanced 3D"});
    cmbStyle->setToolTip("The styling of the main graph");
    cmbBarColor1 = Named(new TColorComboBox, "cmbBarColor1");
    cmbBarColor1->SetShowText(false);
    cmbBarColor1->setToolTip("The main color of the graph bars");
    cmbBarColor2 = Named(new TColorComboBox, "cmbBarColor2");
    cmbBarColor2->SetShowText(false);
    cmbBarColor2->setToolTip("The gradient color of the graph bars");

    cmbTimeScale = Named(new QComboBox, "cmbTimeScale");
    // The index is stored as TimeScale, from 0 for Day to 4 for Year.
    cmbTimeScale->addItems({"Day", "Week", "Month", "Quarter", "Year"});
    cmbTimeScale->setToolTip("How should statistics be grouped");
    spnWeekCount = Named(new TVtSpinEdit, "spnWeekCount");
    spnWeekCount->SetMinValue(10);
    spnWeekCount->SetMaxValue(520);
    spnWeekCount->setToolTip(
        "The number of weeks displayed in the graph (e.g. specify 52 to show the last year of membership)");
    spnMinY = Named(new TVtSpinEdit, "spnMinY");
    spnMinY->SetIncrement(1000);
    spnMinY->setToolTip("The minimum value for the vertical axis");
    chkUniqueUsers = Named(new QCheckBox("Unique Members Only"), "chkUniqueUsers");
    chkUniqueUsers->setToolTip(
        "If this item is checked then even if a member belongs to multiple groups they will only be counted once");

    cmbRecentActivity = Named(new QComboBox, "cmbRecentActivity");
    cmbRecentActivity->addItems({"Today", "Last 7 days", "Last 14 days", "Last 30 days"});
    cmbRecentActivity->setToolTip("How many days are displayed in the recent activity area of the Information display");

    lblStyleHeading = Heading("Graph Style", "lblStyleHeading");
    lblSettingsHeading = Heading("Graph Settings", "lblSettingsHeading");
    lblActivityHeading = Heading("Recent Membership Activity", "lblActivityHeading");

    auto* style = new QFormLayout;
    style->addRow(Buddy("Graph &Style:", cmbStyle), cmbStyle);
    auto* colours = new QHBoxLayout;
    colours->addWidget(cmbBarColor1, 1);
    colours->addWidget(cmbBarColor2, 1);
    // The row has two combo boxes but one label, whose shortcut goes to the first; the second is
    // reached with Tab.
    style->addRow(Buddy("&Bar Colors:", cmbBarColor1), colours);

    auto* settings = new QFormLayout;
    settings->addRow(Buddy("Group &Counts by:", cmbTimeScale), cmbTimeScale);
    settings->addRow(Buddy("Number of &Weeks:", spnWeekCount), spnWeekCount);
    settings->addRow(Buddy("&Minimum Value:", spnMinY), spnMinY);
    settings->addRow(QString(), chkUniqueUsers);

    auto* activity = new QFormLayout;
    activity->addRow(Buddy("Show &activity for:", cmbRecentActivity), cmbRecentActivity);

    auto* buttons = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "btnBox");
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // The form layouts had no parent so far. Adding them to the dialog's layout gives their
    // controls the dialog as parent, which then deletes them.
    for (auto [heading, form] : {std::pair{lblStyleHeading, style}, std::pair{lblSettingsHeading, settings},
                                 std::pair{lblActivityHeading, activity}}) {
        layout->addWidget(heading);
        form->setContentsMargins(12, 0, 0, 6);
        layout->addLayout(form);
    }
    layout->addStretch(1);
    layout->addWidget(buttons);

    // Set after the layouts are in place, because Qt orders only widgets of the same window.
    setTabOrder(cmbStyle, cmbBarColor1);
    setTabOrder(cmbBarColor1, cmbBarColor2);
    setTabOrder(cmbBarColor2, cmbTimeScale);
    setTabOrder(cmbTimeScale, spnWeekCount);
    setTabOrder(spnWeekCount, spnMinY);
    setTabOrder(spnMinY, chkUniqueUsers);
    setTabOrder(chkUniqueUsers, cmbRecentActivity);
    setTabOrder(cmbRecentActivity, buttons);
    setMinimumWidth(340);
}

void TdlgGraphSettings::SetSettings(const TChartSettings& settings)
{
    cmbBarColor1->SetColorValue(settings.BarColor1);
    cmbBarColor2->SetColorValue(settings.BarColor2);
    spnMinY->SetValue(settings.MinYValue);
    // A stored style beyond the list shows as the last one: with three entries, 7 becomes index 2.
    cmbStyle->setCurrentIndex(std::min<int>(settings.Style, cmbStyle->count() - 1));
    spnWeekCount->SetValue(settings.WeekCount);
    chkUniqueUsers->setChecked(settings.UniqueOnly);
    cmbTimeScale->setCurrentIndex(std::min<int>(settings.TimeScale, cmbTimeScale->count() - 1));
}

TChartSettings TdlgGraphSettings::GetSettings() const
{
    // A combo box without a choice has index -1, which is raised to 0 before the cast, as quint8
    // would turn it into 255.
    return {.BarColor1 = cmbBarColor1->ColorValue(),
            .BarColor2 = cmbBarColor2->ColorValue(),
            .MinYValue = spnMinY->Value(),
            .Style = static_cast<quint8>(std::max(0, cmbStyle->currentIndex())),
            .WeekCount = spnWeekCount->Value(),
            .UniqueOnly = chkUniqueUsers->isChecked(),
            .TimeScale = static_cast<quint8>(std::max(0, cmbTimeScale->currentIndex()))};
}

void TdlgGraphSettings::SetRecentActivityDays(int days)
{
    // 14 is found at position 2 and selects index 2. 10 is not found and selects index 1, so that
    // OK then returns 7 in its place.
    const auto* found = std::find(std::begin(kRecentDays), std::end(kRecentDays), days);
    cmbRecentActivity->setCurrentIndex(found == std::end(kRecentDays) ? 1 : int(found - std::begin(kRecentDays)));
}

int TdlgGraphSettings::GetRecentActivityDays() const
{
    const int index = cmbRecentActivity->currentIndex();
    return index >= 0 && index < 4 ? kRecentDays[index] : 7;
}

void TdlgGraphSettings::SetCaptions(const GraphSettingsRequest& request)
{
    // An empty text in the request keeps what the constructor set, so a caller fills in just the
    // captions that differ.
    if (!request.Caption.isEmpty())
        setWindowTitle(request.Caption);
    if (!request.StyleHeading.isEmpty())
        lblStyleHeading->setText(request.StyleHeading);
    if (!request.SettingsHeading.isEmpty())
        lblSettingsHeading->setText(request.SettingsHeading);
    if (!request.ActivityHeading.isEmpty())
        lblActivityHeading->setText(request.ActivityHeading);
    if (!request.UniqueCaption.isEmpty())
        chkUniqueUsers->setText(request.UniqueCaption);
    if (!request.UniqueHint.isEmpty())
        chkUniqueUsers->setToolTip(request.UniqueHint);
}

bool EditGraphSettings(GraphSettingsRequest& request, QWidget* parent)
{
    // Without a parent the active window is taken, so that the modal dialog stands over the window
    // in use.
    TdlgGraphSettings dialog(parent ? parent : QApplication::activeWindow());
    dialog.SetCaptions(request);
    dialog.SetSettings(request.Settings);
    dialog.SetRecentActivityDays(request.RecentActivityDays);
    // Cancel leaves before anything is written, so the request still holds the caller's values.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.Settings = dialog.GetSettings();
    request.RecentActivityDays = dialog.GetRecentActivityDays();
    return true;
}
