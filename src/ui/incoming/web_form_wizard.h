#pragma once

/// The web-form creation wizard, modal, over the active window. Its inputs are named after the labels of the
/// current schema of the shared web-form mapping.
void ShowWebFormWizard();
