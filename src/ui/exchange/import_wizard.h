#pragma once

#include "exchange/import_session.h"
#include "ui/controls/wizard_frame.h"

/// The "Import Contacts" wizard: a window over an ImportSession. Three pages (the file, the mapping of columns to
/// member fields, the group and options); pages that the file does not need are skipped.
class ImportWizard : public WizardFrame {
public:
    ImportWizard(ImportSession& session, QWidget* parent = nullptr);
    ~ImportWizard() override;

    /// Browse: asks for the file and loads it. False when none was chosen.
    bool Browse();

protected:
    /// The file page opens where the window has room below to grow for the mapping.
    void showEvent(QShowEvent* event) override;

private:
    struct Controls;
    Controls* m_controls;
    int m_mappingHeight = 0;
};
