/*
 * Lets the user cap recipients per period, space messages out and block sending at certain times,
 * and shows the resulting throughput in words. The constructor creates the controls and registers
 * load and save pairs with Bindings(), so the settings objects change only when WriteBack runs the
 * save. Load and AfterLoad settle what is enabled; from then on, clicks go through
 * ISPLimitOptionChanged, and value changes go straight to UpdateThroughputDescription. Both read
 * the controls, not the stored settings, so the page describes what is on screen now.
 */
#include "ui/options/isp_limits_page.h"

#include "foundation/prompts.h"
#include "foundation/settings/sending_settings.h"
#include "platform/program_state.h"
#include "sending/sending_limits.h"
#include "sending/sending_profiles.h"
#include "ui/controls/control_setup.h"
#include "ui/options/sending_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

constexpr int kMinutesPerHour = 60;
constexpr int kMinutesPerDay = 1440;
// Indexed by the position in cmbSendLimitPeriod, so the order must match the items added there:
// minutes, hours, days.
constexpr int kPeriodFactors[] = {1, kMinutesPerHour, kMinutesPerDay};
// A day's position here is also its row in the list and its character in the stored Days string,
// so Monday must stay first.
const char* const kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Returns the widget it names, so that creating, naming and assigning fit in one expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

}  // namespace

IspLimitsPage::IspLimitsPage(OptionsDialogContext& context) : OptionsPage(context, OptionsPageIndex::IspLimits)
{
    grpLimits = Named(new QGroupBox("Sending Limits", this), "grpLimits");
    chkSendLimit = Named(new QCheckBox("Don't send to more than "), "chkSendLimit");
    spnSendLimit = Named(new QSpinBox, "spnSendLimit");
    // QSpinBox clamps values to its range, and the default range ends at 99, so the range has to
    // be set before a stored limit is loaded.
    spnSendLimit->setRange(0, 9999999);
    lblSendLimitPer = Named(new QLabel("recipients per"), "lblSendLimitPer");
    spnSendLimitPeriod = Named(new QSpinBox, "spnSendLimitPeriod");
    spnSendLimitPeriod->setRange(0, 99999);
    cmbSendLimitPeriod = Named(new QComboBox, "cmbSendLimitPeriod");
    cmbSendLimitPeriod->addItems({"minute(s)", "hour(s)", "days(s)"});
    chkStrictISPLimits =
        Named(new QCheckBox("Strict Limiting: Disable all sending between batches"), "chkStrictISPLimits");
    chkStaggerSending = Named(new QCheckBox("Stagger delivery: Send messages at"), "chkStaggerSending");
    spnStaggerDelay = Named(new QSpinBox, "spnStaggerDelay");
    spnStaggerDelay->setRange(1, 3600);
    spnStaggerDelay->setValue(5);
    lblStaggerDelay = Named(new QLabel("second intervals"), "lblStaggerDelay");
    chkSendLimitTime = Named(new QCheckBox("Don't send between"), "chkSendLimitTime");
    dtpSendLimitTimeStart = Named(new QTimeEdit, "dtpSendLimitTimeStart");
    lblSendLimitTimeAnd = Named(new QLabel("and"), "lblSendLimitTimeAnd");
    dtpSendLimitTimeEnd = Named(new QTimeEdit, "dtpSendLimitTimeEnd");
    SetTimePickerFormat12h(*dtpSendLimitTimeStart);
    SetTimePickerFormat12h(*dtpSendLimitTimeEnd);
    lblSendLimitDays = Named(new QLabel("On &days:"), "lblSendLimitDays");
    cbxSendLimitTime = Named(new QListWidget, "cbxSendLimitTime");
    for (const char* day : kDayNames) {
        auto* item = new QListWidgetItem(day, cbxSendLimitTime);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
    }
    // Makes the list tall enough for its seven rows and both frame edges, so that the whole week
    // shows without scrolling.
    cbxSendLimitTime->setFixedHeight(cbxSendLimitTime->sizeHintForRow(0) * 7 + 2 * cbxSendLimitTime->frameWidth() + 4);
    cbxSendLimitTime->setMaximumWidth(200);
    lblSendLimitDays->setBuddy(cbxSendLimitTime);
    chkSendLimitIncludeAutomated = Named(new QCheckBox("Including automated messages"), "chkSendLimitIncludeAutomated");
    chkServerNotBoundByLimits =
        Named(new QCheckBox("Don't apply these limits to the Internal SMTP Server"), "chkServerNotBoundByLimits");
    lblThroughput = Named(new QLabel, "lblThroughput");
    lblThroughput->setWordWrap(true);

    auto* grid = new QGridLayout(grpLimits);
    auto* count = new QHBoxLayout;
    count->addWidget(chkSendLimit);
    count->addWidget(spnSendLimit);
    count->addWidget(lblSendLimitPer);
    count->addWidget(spnSendLimitPeriod);
    count->addWidget(cmbSendLimitPeriod);
    count->addStretch();
    grid->addLayout(count, 0, 0, 1, 3);
    grid->addWidget(chkStrictISPLimits, 1, 1, 1, 2);
    auto* stagger = new QHBoxLayout;
    stagger->addWidget(chkStaggerSending);
    stagger->addWidget(spnStaggerDelay);
    stagger->addWidget(lblStaggerDelay);
    stagger->addStretch();
    grid->addLayout(stagger, 2, 0, 1, 3);
    auto* times = new QHBoxLayout;
    times->addWidget(chkSendLimitTime);
    times->addWidget(dtpSendLimitTimeStart);
    times->addWidget(lblSendLimitTimeAnd);
    times->addWidget(dtpSendLimitTimeEnd);
    times->addStretch();
    grid->addLayout(times, 3, 0, 1, 3);
    grid->addWidget(lblSendLimitDays, 4, 1, Qt::AlignTop);
    grid->addWidget(cbxSendLimitTime, 4, 2, Qt::AlignLeft);
    grid->addWidget(chkSendLimitIncludeAutomated, 5, 2);
    grid->addWidget(chkServerNotBoundByLimits, 6, 0, 1, 3);
    grid->setColumnMinimumWidth(0, 16);
    grid->setColumnStretch(2, 1);

    auto* page = new QVBoxLayout(this);
    page->addWidget(grpLimits);
    page->addWidget(lblThroughput);
    page->addStretch();

    auto& limit = Instance<TSendingRestrictions>();
    auto& limits = Instance<SendingLimits>();
    auto& window = limits.TimeRestriction;
    // The first function fills the controls from the settings, the second writes them back. The
    // captured settings are references, so both work on the shared instances.
    Bindings().Bind(
        [this, &limit] {
            chkSendLimit->setChecked(limit.IsActive());
            spnSendLimit->setValue(limit.CountRestrictionMaxRecipients);
            const int minutes = limit.CountRestrictionPerMinutes;
            // Picks the largest unit that divides the stored minutes evenly, so no remainder is
            // lost: 2880 shows as 2 days, 120 as 2 hours and 90 as 90 minutes. Zero divides by
            // everything and shows as 0 days.
            const int unit = minutes % kMinutesPerDay == 0 ? 2 : minutes % kMinutesPerHour != 0 ? 0 : 1;
            cmbSendLimitPeriod->setCurrentIndex(unit);
            spnSendLimitPeriod->setValue(minutes / kPeriodFactors[unit]);
            chkStrictISPLimits->setChecked(limit.CountRestrictionStrictLimiting);
        },
        [this, &limit] {
            // Replaces the whole structure, so a field not named here goes back to its default.
            limit = TSendingRestrictions{.CountRestrictionEnabled = chkSendLimit->isChecked(),
                                         .CountRestrictionMaxRecipients = spnSendLimit->value(),
                                         .CountRestrictionPerMinutes = PeriodMinutes(),
                                         .CountRestrictionStrictLimiting = chkStrictISPLimits->isChecked()};
        });
    auto& sending = Instance<TSendingSettings>();
    Bindings().Bind(
        [this, &sending] {
            // A delay of 0 stands for "off". In that case the spin box keeps the value it has, and
            // since its range starts at 1, a ticked box can never be saved as 0.
            chkStaggerSending->setChecked(sending.StaggerDelay > 0);
            if (sending.StaggerDelay > 0)
                spnStaggerDelay->setValue(sending.StaggerDelay);
        },
        [this, &sending] { sending.StaggerDelay = chkStaggerSending->isChecked() ? spnStaggerDelay->value() : 0; });
    Bindings().Bind(chkSendLimitTime, window.Enabled);
    Bindings().Bind(dtpSendLimitTimeStart, window.StartTime);
    Bindings().Bind(dtpSendLimitTimeEnd, window.EndTime);
    Bindings().Bind(
        [this, &window] {
            // Only a '0' unticks a day. A string that is empty or shorter than seven characters
            // leaves the remaining days ticked, while "1111100" unticks Saturday and Sunday.
            for (int day = 0; day < 7; ++day)
                cbxSendLimitTime->item(day)->setCheckState(
                    day < window.Days.size() && window.Days[day] == u'0' ? Qt::Unchecked : Qt::Checked);
        },
        [this, &window] { window.Days = CheckedDays(); });
    // The box asks whether automated messages are restricted too, while the setting says whether
    // they are let through, hence the inverted binding. The next box is the opposite of its
    // setting in the same way.
    Bindings().BindInverted(chkSendLimitIncludeAutomated, window.AllowAutomated);
    Bindings().BindInverted(chkServerNotBoundByLimits, limits.SmtpServerBoundByISPLimits);

    // clicked comes only from the user and not from setChecked, so loading does not trigger it;
    // AfterLoad makes the call instead.
    for (QCheckBox* box : {chkSendLimit, chkStaggerSending, chkSendLimitTime})
        connect(box, &QCheckBox::clicked, this, &IspLimitsPage::ISPLimitOptionChanged);
    // Unlike clicked, these signals also fire when the load sets a value.
    // UpdateThroughputDescription therefore checks whether the dialog is loaded.
    for (QSpinBox* spin : {spnSendLimit, spnSendLimitPeriod, spnStaggerDelay})
        connect(spin, &QSpinBox::valueChanged, this, &IspLimitsPage::UpdateThroughputDescription);
    connect(cmbSendLimitPeriod, &QComboBox::currentIndexChanged, this, &IspLimitsPage::UpdateThroughputDescription);
    for (QTimeEdit* picker : {dtpSendLimitTimeStart, dtpSendLimitTimeEnd})
        connect(picker, &QTimeEdit::timeChanged, this, &IspLimitsPage::UpdateThroughputDescription);
    connect(cbxSendLimitTime, &QListWidget::itemChanged, this, &IspLimitsPage::UpdateThroughputDescription);
}

QList<QWidget*> IspLimitsPage::WidthFollowers() const
{
    return {grpLimits, lblThroughput};
}

void IspLimitsPage::Load()
{
    OptionsPage::Load();
    // ISPLimitOptionChanged reads the enabled state of the stagger box, so it must be settled
    // before that runs.
    SettleStaggerBox();
}

void IspLimitsPage::AfterLoad()
{
    ISPLimitOptionChanged();
}

// One SMTP thread or one server connection leaves the box available; two or more disable it.
// Disabling does not untick it, and the spin box is left to ISPLimitOptionChanged, which has to
// follow for it to match.
void IspLimitsPage::SettleStaggerBox()
{
    const TSendingProfile profile = Instance<TSendingProfiles>().GetProfile(SendingRole::Administrator);
    const int method = profile.GetSendingMethod();
    const bool several = (method == MethodNumber(SendingMethod::Smtp) && profile.SmtpSettings.ThreadCount > 1) ||
                         (method == MethodNumber(SendingMethod::BuiltInSmtpServer) &&
                          profile.InternalSMTPServerSettings.ConnectionCount > 1);
    chkStaggerSending->setEnabled(!several);
    lblStaggerDelay->setEnabled(!several);
}

// Gives seven characters, Monday first, in the form the Days setting uses: '1' for a ticked day
// and '0' for the others. Monday to Friday gives "1111100".
QString IspLimitsPage::CheckedDays() const
{
    QString days;
    for (int day = 0; day < 7; ++day)
        days += cbxSendLimitTime->item(day)->checkState() == Qt::Checked ? u'1' : u'0';
    return days;
}

// Turns the number and unit into minutes: 3 with "hour(s)" gives 180. The clamp keeps the index
// inside the factor table; a combo without a selection reports -1 and counts as minutes.
int IspLimitsPage::PeriodMinutes() const
{
    return spnSendLimitPeriod->value() * kPeriodFactors[std::clamp(cmbSendLimitPeriod->currentIndex(), 0, 2)];
}

void IspLimitsPage::ISPLimitOptionChanged()
{
    // A ticked box that SettleStaggerBox has disabled must not leave its spin box editable.
    spnStaggerDelay->setEnabled(chkStaggerSending->isEnabled() && chkStaggerSending->isChecked());
    const bool count = chkSendLimit->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{spnSendLimit, lblSendLimitPer, spnSendLimitPeriod,
                                                            cmbSendLimitPeriod, chkStrictISPLimits})
        control->setEnabled(count);
    const bool window = chkSendLimitTime->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblSendLimitDays, cbxSendLimitTime, dtpSendLimitTimeStart, lblSendLimitTimeAnd,
                                         dtpSendLimitTimeEnd, chkSendLimitIncludeAutomated})
        control->setEnabled(window);
    // The exemption means something only while a count or time limit is on and the Sending page
    // has its internal server marked. That mark is read from the other page's present state.
    chkServerNotBoundByLimits->setEnabled(
        (count || window) && Context().PageAs<SendingPage>(OptionsPageIndex::Sending).InternalServerMark());
    UpdateThroughputDescription();
    Context().UpdateTabPictures();
}

void IspLimitsPage::UpdateThroughputDescription()
{
    const bool count = chkSendLimit->isChecked();
    const bool window = chkSendLimitTime->isChecked();
    // Visibility is set even during loading; only the text waits for the dialog to be loaded.
    lblThroughput->setVisible(count || window);
    if (!Context().Loaded())
        return;
    // With no day ticked there is no period to describe, so this case ends before the description
    // is built.
    if (window && !CheckedDays().contains(u'1')) {
        lblThroughput->setText("Max Throughput: Invalid Day Selection");
        return;
    }
    const TSendingRestrictions limit{.CountRestrictionEnabled = count,
                                     .CountRestrictionMaxRecipients = spnSendLimit->value(),
                                     .CountRestrictionPerMinutes = PeriodMinutes()};
    // Only the hour and minute come from the picker. The date is a fixed filler, the same for
    // start and end, so the two differ only by time of day.
    const auto timeOf = [](const QTimeEdit* picker) {
        return DateTime(2000, 1, 1, picker->time().hour(), picker->time().minute());
    };
    const TSendingTimeRestriction times{.Enabled = window,
                                        .StartTime = timeOf(dtpSendLimitTimeStart),
                                        .EndTime = timeOf(dtpSendLimitTimeEnd),
                                        .Days = CheckedDays()};
    // The prefix follows the count limit: with only a time window there is no maximum to state,
    // just a period.
    lblThroughput->setText((count ? "Max Throughput: " : "Sending Period: ") +
                           SendingLimitDescription(limit, times, true));
}

// Any one of the three limits turns the picture on. ISPLimitOptionChanged asks for the pictures to
// be updated after each click.
std::optional<bool> IspLimitsPage::TabPictureOn() const
{
    return chkSendLimit->isChecked() || chkStaggerSending->isChecked() || chkSendLimitTime->isChecked();
}

// Answers only the SendingDays check and passes the rest. A ticked time restriction without a day
// is refused with a message, and the user is kept at this page.
CheckResult IspLimitsPage::Check(OptionsCheck check)
{
    if (check == OptionsCheck::SendingDays && chkSendLimitTime->isChecked() && !CheckedDays().contains(u'1')) {
        ShowError("You have not specified any days for your sending restriction to apply");
        return CheckResult::StopAtPage;
    }
    return CheckResult::Pass;
}

// Saves all bindings of the page at once, and only for its own piece of the write-back. Saving
// also clears SendWithoutLimits, so the limits just written are not bypassed by an override set
// earlier.
void IspLimitsPage::WriteBack(OptionsWriteBack piece)
{
    if (piece != OptionsWriteBack::SendingRestrictions)
        return;
    Bindings().Save();
    Instance<SendingLimits>().SendWithoutLimits = false;
}

std::unique_ptr<OptionsPage> MakeIspLimitsPage(OptionsDialogContext& context)
{
    return std::make_unique<IspLimitsPage>(context);
}
