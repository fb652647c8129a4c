#pragma once

/// The set-up wizard; in first-run mode it starts with its welcome page. Finishing writes the default retrieval
/// account, the administrator's sending profile, the e-mail software and two sending settings; cancelling writes
/// nothing. True when finished.
bool SetUpWizard(bool firstRun);
