/*
 * Builds the options page for confirming subscribe and unsubscribe requests by email and for
 * handling requests that stay unconfirmed. The constructor creates the controls and binds them to
 * the shared TDoubleOptInSettings, with the two day counts going through BindDays. The reminder
 * and deletion controls are usable only while at least one kind of confirmation is on, which
 * UpdateEnabling works out after each change of a check box and after loading.
 */
#include "ui/options/opt_in_page.h"

#include "foundation/settings/request_settings.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "ui/controls/control_setup.h"
#include "ui/options/page_controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

/// A day count that is 0 when its box is not checked; the spin keeps its own value then.
void BindDays(OptionBindings& bindings, QCheckBox* box, QSpinBox* spin, int& field)
{
    // A stored 14 checks the box and shows 14. A stored 0 clears the box and leaves the spin box
    // alone, so checking it again starts from the number still shown. The binding keeps a
    // reference to the field, which therefore has to outlive it.
    bindings.Bind(
        [box, spin, &field] {
            box->setChecked(field > 0);
            if (field > 0)
                spin->setValue(field);
        },
        [box, spin, &field] { field = box->isChecked() ? spin->value() : 0; });
}

}  // namespace

// The group boxes are passed as parents to the controls inside them. C++ initialises members in
// the order of their declaration in the class, not of this list, so each group box has to be
// declared before its controls.
OptionsOptInPage::OptionsOptInPage(OptionsDialogContext& context)
    : OptionsPage(context, OptionsPageIndex::OptIn), grpDoubleOptIn(new QGroupBox("Double Opt-In", this)),
      chkSubscribeDoubleOptIn(new QCheckBox("&Subscribe to mailing list", grpDoubleOptIn)),
      btnEditSubscribeConfirmation(new QPushButton("&Edit Confirmation Message...", grpDoubleOptIn)),
      chkUnsubscribeDoubleOptOut(new QCheckBox("&Unsubscribe from mailing list", grpDoubleOptIn)),
      btnEditUnsubscribeConfirmation(new QPushButton("Edit &Confirmation Message...", grpDoubleOptIn)),
      grpUnconfirmed(new QGroupBox("Unconfirmed Requests", this)),
      chkSendOptInsReminders(new QCheckBox("Send a &reminder message after", grpUnconfirmed)),
      spnSendOptInsReminders(new QSpinBox(grpUnconfirmed)),
      lblSendOptInsRemindersDays(new QLabel("days", grpUnconfirmed)),
      chkDeleteOldOptIns(new QCheckBox("&Delete unconfirmed requests after", grpUnconfirmed)),
      spnDeleteOldOptIns(new QSpinBox(grpUnconfirmed)), lblDeleteOldOptInsDays(new QLabel("days", grpUnconfirmed))
{
    grpDoubleOptIn->setObjectName("grpDoubleOptIn");
    chkSubscribeDoubleOptIn->setObjectName("chkSubscribeDoubleOptIn");
    btnEditSubscribeConfirmation->setObjectName("btnEditSubscribeConfirmation");
    chkUnsubscribeDoubleOptOut->setObjectName("chkUnsubscribeDoubleOptOut");
    btnEditUnsubscribeConfirmation->setObjectName("btnEditUnsubscribeConfirmation");
    grpUnconfirmed->setObjectName("grpUnconfirmed");
    chkSendOptInsReminders->setObjectName("chkSendOptInsReminders");
    spnSendOptInsReminders->setObjectName("spnSendOptInsReminders");
    lblSendOptInsRemindersDays->setObjectName("lblSendOptInsRemindersDays");
    chkDeleteOldOptIns->setObjectName("chkDeleteOldOptIns");
    spnDeleteOldOptIns->setObjectName("spnDeleteOldOptIns");
    lblDeleteOldOptInsDays->setObjectName("lblDeleteOldOptInsDays");
    // The minimum of 1 keeps a checked box from saving 0, which would load as not checked.
    for (QSpinBox* spin : {spnSendOptInsReminders, spnDeleteOldOptIns})
        spin->setRange(1, 9999);
    // These numbers are what the user sees on ticking a box whose stored count is 0, because
    // BindDays does not touch the spin box then.
    spnSendOptInsReminders->setValue(10);
    spnDeleteOldOptIns->setValue(90);

    auto* intro = new QLabel("Ask for a confirmation by email before a request is carried out when someone tries to:",
                             grpDoubleOptIn);
    intro->setWordWrap(true);
    auto* optIn = new QGridLayout(grpDoubleOptIn);
    optIn->addWidget(intro, 0, 0, 1, 2);
    optIn->addWidget(chkSubscribeDoubleOptIn, 1, 0);
    optIn->addWidget(btnEditSubscribeConfirmation, 1, 1);
    optIn->addWidget(chkUnsubscribeDoubleOptOut, 2, 0);
    optIn->addWidget(btnEditUnsubscribeConfirmation, 2, 1);
    optIn->setColumnStretch(0, 1);

    auto* unconfirmed = new QGridLayout(grpUnconfirmed);
    unconfirmed->addWidget(chkSendOptInsReminders, 0, 0);
    unconfirmed->addWidget(spnSendOptInsReminders, 0, 1);
    unconfirmed->addWidget(lblSendOptInsRemindersDays, 0, 2);
    unconfirmed->addWidget(chkDeleteOldOptIns, 1, 0);
    unconfirmed->addWidget(spnDeleteOldOptIns, 1, 1);
    unconfirmed->addWidget(lblDeleteOldOptInsDays, 1, 2);
    // Column 3 holds nothing and takes the spare width, which keeps "days" next to its number.
    unconfirmed->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpDoubleOptIn);
    layout->addWidget(grpUnconfirmed);
    layout->addStretch(1);
    // The Tab key follows the rows as they appear on the page, each check box before the control
    // beside it.
    SetTabChain({chkSubscribeDoubleOptIn, btnEditSubscribeConfirmation, chkUnsubscribeDoubleOptOut,
                 btnEditUnsubscribeConfirmation, chkSendOptInsReminders, spnSendOptInsReminders, chkDeleteOldOptIns,
                 spnDeleteOldOptIns});

    TDoubleOptInSettings& settings = Instance<TDoubleOptInSettings>();
    // Each confirmation box is bound together with its edit button and message file. The setting
    // is passed as a pointer into the shared object, so that object has to outlive the page.
    BindMessageFileBox(Bindings(), Context(),
                       {.Box = chkSubscribeDoubleOptIn,
                        .EditButton = btnEditSubscribeConfirmation,
                        .Setting = &settings.SubscribeDoubleOptIn,
                        .MessageFile = GetDefaultSubDoubleOptFile,
                        .Edit = [] { EditSubscribeDoubleOptInMessage(kListWideMessage); }});
    BindMessageFileBox(Bindings(), Context(),
                       {.Box = chkUnsubscribeDoubleOptOut,
                        .EditButton = btnEditUnsubscribeConfirmation,
                        .Setting = &settings.UnsubscribeDoubleOptIn,
                        .MessageFile = GetDefaultUnsubDoubleOptFile,
                        .Edit = [] { EditUnsubscribeDoubleOptOutMessage(kListWideMessage); }});
    BindDays(Bindings(), chkSendOptInsReminders, spnSendOptInsReminders, settings.RemindOldOptIns);
    BindDays(Bindings(), chkDeleteOldOptIns, spnDeleteOldOptIns, settings.DeleteOldOptIns);

    for (QCheckBox* box :
         {chkSubscribeDoubleOptIn, chkUnsubscribeDoubleOptOut, chkSendOptInsReminders, chkDeleteOldOptIns})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    // No signal has been sent yet, so the state for the initial check boxes is set here.
    UpdateEnabling();
    PadPageButtons(*this);
}

// Loading a value that a box already has sends no toggled signal, so the enabling is worked out
// once more.
void OptionsOptInPage::AfterLoad()
{
    UpdateEnabling();
}

// One confirmation is enough to enable the lower group's controls. Disabling them does not clear
// them: BindDays looks at whether the box is checked, not whether it is enabled, so a reminder
// after 30 days is still saved as 30 while both confirmations are off.
void OptionsOptInPage::UpdateEnabling()
{
    const bool any = chkSubscribeDoubleOptIn->isChecked() || chkUnsubscribeDoubleOptOut->isChecked();
    chkSendOptInsReminders->setEnabled(any);
    chkDeleteOldOptIns->setEnabled(any);
    spnSendOptInsReminders->setEnabled(any);
    spnDeleteOldOptIns->setEnabled(any);
    lblSendOptInsRemindersDays->setEnabled(any);
    lblDeleteOldOptInsDays->setEnabled(any);
}

std::optional<bool> OptionsOptInPage::TabPictureOn() const
{
    // The same test as in UpdateEnabling; the day counts alone do not turn the picture on.
    return chkSubscribeDoubleOptIn->isChecked() || chkUnsubscribeDoubleOptOut->isChecked();
}

QList<QWidget*> OptionsOptInPage::WidthFollowers() const
{
    return {grpDoubleOptIn, grpUnconfirmed};
}

std::unique_ptr<OptionsPage> MakeOptInPage(OptionsDialogContext& context)
{
    return std::make_unique<OptionsOptInPage>(context);
}
