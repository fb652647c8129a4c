/*
 * Lets the user mark members as available or on vacation and choose when a vacation ends.
 * PromptVacationStatus runs the dialog: Load turns the stored expiry into one of three radio
 * choices by way of VacationExpiryModeFor, and after OK the choice is turned back into a date. The
 * longest vacation from the database settings gives the default length and is also the yardstick
 * by which a stored date is recognised as "after so many days". UpdateEnabling keeps the expiry
 * controls in step with the radio buttons, and accept relies on that enabled state to know whether
 * the date matters.
 */
#include "ui/members/vacation_status_dialog.h"

#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/controls/link_label.h"
#include "ui/main/member_action_handlers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

/// The longest vacation as the dialog offers it: 90 days when the setting allows any length.
int MaximumDays(int setting)
{
    // Zero and negative settings both mean no limit here: 0 gives 90, while 30 stays 30. The
    // result is always positive, so applying the function twice changes nothing.
    return setting <= 0 ? 90 : setting;
}

TLinkLabel* DeliveryLink(QWidget* parent, const char* name, const QString& caption)
{
    auto* link = new TLinkLabel(caption, parent);
    link->setObjectName(name);
    return link;
}

class TdlgVacationStatus : public QDialog {
public:
    // Qt makes radio buttons exclusive among siblings. The two status buttons belong to the dialog
    // and the three expiry buttons to the group box, so they form two independent choices; moving
    // one to the other parent would make it clear the wrong buttons.
    explicit TdlgVacationStatus(QWidget* parent)
        : QDialog(parent), lblMessage(new QLabel(this)), rbAvailable(new QRadioButton("&Available", this)),
          rbOnVacation(new QRadioButton("&On Vacation", this)), grpExpiry(new QGroupBox("Vacation Expiry", this)),
          rbNoExpiry(new QRadioButton("Do &not automatically expire vacation", grpExpiry)),
          rbExpireAfter(new QRadioButton("Expire vacation &after", grpExpiry)), spnDays(new QSpinBox(grpExpiry)),
          rbExpireOn(new QRadioButton("Expire vacation o&n", grpExpiry)), dtpExpiry(new QDateEdit(grpExpiry))
    {
        setObjectName("dlgVacationStatus");
        setWindowTitle("Specify Vacation Status");
        lblMessage->setObjectName("lblMessage");
        lblMessage->setWordWrap(true);
        rbAvailable->setObjectName("rbAvailable");
        rbOnVacation->setObjectName("rbOnVacation");
        grpExpiry->setObjectName("grpExpiry");
        rbNoExpiry->setObjectName("rbNoExpiry");
        rbExpireAfter->setObjectName("rbExpireAfter");
        rbExpireOn->setObjectName("rbExpireOn");
        spnDays->setObjectName("spnDays");
        // The range is wider than the vacation setting: the setting supplies the default value,
        // not an upper bound for what can be typed.
        spnDays->setRange(1, 9999);
        dtpExpiry->setObjectName("dtpExpiry");
        dtpExpiry->setCalendarPopup(true);
        dtpExpiry->setDisplayFormat(ShortDateFormat());

        // Both expiry controls start at the longest vacation, so whichever one the user switches
        // to already holds a sensible future value.
        const int days = MaximumDays(Instance<TDatabaseSettings>().MaximumVacationDays);
        spnDays->setValue(days);
        dtpExpiry->setDate(Today().AddDays(days).Date());

        auto* enabledLink = DeliveryLink(this, "lblDeliveryEnabled", "(delivery is enabled)");
        auto* disabledLink = DeliveryLink(this, "lblDeliveryDisabled", "(delivery is disabled)");
        // The captions beside the radio buttons act as part of them: a click on the text selects
        // the matching status.
        connect(enabledLink, &TLinkLabel::Clicked, this, [this] { rbAvailable->setChecked(true); });
        connect(disabledLink, &TLinkLabel::Clicked, this, [this] { rbOnVacation->setChecked(true); });

        auto* status = new QGridLayout;
        status->setColumnStretch(1, 1);
        status->addWidget(rbAvailable, 0, 0);
        status->addWidget(enabledLink, 0, 1);
        status->addWidget(rbOnVacation, 1, 0);
        status->addWidget(disabledLink, 1, 1);

        auto* daysLabel = new QLabel("days", grpExpiry);
        daysLabel->setBuddy(spnDays);
        auto* expiry = new QGridLayout(grpExpiry);
        expiry->setColumnStretch(3, 1);
        expiry->addWidget(rbNoExpiry, 0, 0, 1, 4);
        expiry->addWidget(rbExpireAfter, 1, 0);
        expiry->addWidget(spnDays, 1, 1);
        expiry->addWidget(daysLabel, 1, 2);
        expiry->addWidget(rbExpireOn, 2, 0);
        expiry->addWidget(dtpExpiry, 2, 1, 1, 2);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
        buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(lblMessage);
        layout->addLayout(status);
        layout->addWidget(grpExpiry);
        layout->addStretch(1);
        layout->addWidget(buttons);
        layout->setSizeConstraint(QLayout::SetMinimumSize);
        resize(fontMetrics().averageCharWidth() * 60, sizeHint().height());

        // Switching buttons emits toggled twice, once for the button going off and once for the
        // one going on. UpdateEnabling works from the current state alone, so the repeated call is
        // harmless.
        for (QRadioButton* radio : {rbAvailable, rbOnVacation, rbNoExpiry, rbExpireAfter, rbExpireOn})
            connect(radio, &QRadioButton::toggled, this, &TdlgVacationStatus::UpdateEnabling);
        connect(buttons, &QDialogButtonBox::accepted, this, &TdlgVacationStatus::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &TdlgVacationStatus::reject);
    }

    void Load(const QString& memberText, qint64 count, DateTime expiry, bool onVacation)
    {
        lblMessage->setText(
            count == 1 && !memberText.isEmpty()
                ? Format("Specify the vacation status for: %s", memberText)
                : Format("Specify the vacation status for the %s selected members", FormatThousands(count)));
        (onVacation ? rbOnVacation : rbAvailable)->setChecked(true);
        const int maximum = MaximumDays(Instance<TDatabaseSettings>().MaximumVacationDays);
        // The stored expiry counts just for someone on vacation; for an available member the
        // expiry choice opens at "never", whatever date was stored.
        const VacationExpiryMode mode =
            onVacation ? VacationExpiryModeFor(expiry, Now(), maximum) : VacationExpiryMode::Never;
        switch (mode) {
        case VacationExpiryMode::Never: rbNoExpiry->setChecked(true); break;
        case VacationExpiryMode::AfterDays:
            rbExpireAfter->setChecked(true);
            // This mode is chosen when the expiry lies exactly the longest vacation ahead, so the
            // maximum is the right number of days to show.
            spnDays->setValue(maximum);
            break;
        case VacationExpiryMode::OnDate:
            rbExpireOn->setChecked(true);
            dtpExpiry->setDate(expiry.Date());
            break;
        }
        // Called directly because setChecked emits no signal for a button that is already in the
        // wanted state.
        UpdateEnabling();
    }

    bool OnVacation() const { return rbOnVacation->isChecked(); }

    DateTime Expiry() const
    {
        // Days count from the start of today, so the same number gives the same expiry at any
        // hour.
        if (rbExpireAfter->isChecked())
            return Today().AddDays(spnDays->value());
        if (rbExpireOn->isChecked())
            return DateTime(dtpExpiry->date());
        // A zero date stands for no expiry, which VacationExpiryModeFor reads back as Never.
        return {};
    }

    void accept() override
    {
        // The date field is enabled just when "on vacation" and "expire on" are both chosen, so a
        // stale date behind another choice cannot block OK. Today itself is refused as well;
        // tomorrow is the earliest date that passes.
        if (dtpExpiry->isEnabled() && DateTime(dtpExpiry->date()) <= Today()) {
            ShowInformation("You have not specified a valid expiry date.");
            return;
        }
        QDialog::accept();
    }

private:
    void UpdateEnabling()
    {
        const bool away = rbOnVacation->isChecked();
        grpExpiry->setEnabled(away);
        spnDays->setEnabled(away && rbExpireAfter->isChecked());
        dtpExpiry->setEnabled(away && rbExpireOn->isChecked());
    }

    QLabel* lblMessage;
    QRadioButton* rbAvailable;
    QRadioButton* rbOnVacation;
    QGroupBox* grpExpiry;
    QRadioButton* rbNoExpiry;
    QRadioButton* rbExpireAfter;
    QSpinBox* spnDays;
    QRadioButton* rbExpireOn;
    QDateEdit* dtpExpiry;
};

}  // namespace

VacationExpiryMode VacationExpiryModeFor(DateTime expiry, DateTime now, int maximumDays)
{
    // A vacation that has already run out is offered as one without expiry instead of with a date
    // that accept would refuse.
    if (expiry.IsZero() || expiry < now)
        return VacationExpiryMode::Never;
    // Whole days are compared, so the time of day plays no part. With a maximum of 90 and today 1
    // March, an expiry on 30 May gives AfterDays; one on 31 March, though it may have been entered
    // as 30 days, opens as OnDate.
    if (expiry.DayNumber() == now.StartOfDay().AddDays(MaximumDays(maximumDays)).DayNumber())
        return VacationExpiryMode::AfterDays;
    return VacationExpiryMode::OnDate;
}

bool PromptVacationStatus(const QString& memberText, qint64 count, DateTime& expiry, bool& onVacation)
{
    TdlgVacationStatus dialog(QApplication::activeWindow());
    dialog.Load(memberText, count, expiry, onVacation);
    // On Cancel both references keep the values they came in with.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    onVacation = dialog.OnVacation();
    // The expiry buttons keep their choice even while disabled, so for an available member the
    // date is dropped here.
    expiry = onVacation ? dialog.Expiry() : DateTime();
    return true;
}
