#include "ui/options/pop_settings_frame.h"

// PENDING: the whole frame.
struct TfraPOPSettings::Private {
    TPopSettings Settings;
};

TfraPOPSettings::TfraPOPSettings(QWidget* parent) : QWidget(parent), d(new Private) {}
TfraPOPSettings::~TfraPOPSettings() { delete d; }
void TfraPOPSettings::SetPopSettings(const TPopSettings& settings) { d->Settings = settings; }
TPopSettings TfraPOPSettings::GetPopSettings() const { return d->Settings; }
void TfraPOPSettings::LoadGlobalPopOptions() {}
void TfraPOPSettings::SaveGlobalPopOptions() {}
int TfraPOPSettings::GetPopTimeOut() const { return 30; }
void TfraPOPSettings::FillCopySettingsMenu(int) {}
bool TfraPOPSettings::ValidateSettings(bool) { return true; }
bool TestPopConnection(QWidget*, const TPopSettings&, int) { return false; }
bool EditPopSettings(QWidget*, TPopSettings&) { return false; }
