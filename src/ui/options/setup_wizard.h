#pragma once

#include "app/setup_choices.h"
#include "ui/controls/wizard_frame.h"

#include <memory>

/// "Setup Wizard": which e-mail software the program works with, where list mail is retrieved from, how messages
/// are sent, the sender and reply address, and whether each contact gets a message of its own. Only the pages that
/// the choices need are shown; this machine's choices are offered. Nothing is written before Finish.
class TdlgSetupWizard : public WizardFrame {
public:
    /// In first-run mode the wizard starts with its welcome page, and cancelling asks first.
    TdlgSetupWizard(QWidget* owner, bool firstRun, const SetupOffers& offers = MachineSetupOffers());
    ~TdlgSetupWizard() override;

    /// The choices as the pages hold them now.
    SetupChoices CurrentChoices() const;
    SetupPage CurrentPage() const;

    void reject() override;

private:
    struct Controls;
    std::unique_ptr<Controls> d;
};

/// The set-up wizard; in first-run mode it starts with its welcome page. Finishing writes the default retrieval
/// account, the administrator's sending profile, the e-mail software and two sending settings; cancelling writes
/// nothing. True when finished.
bool SetUpWizard(bool firstRun);
