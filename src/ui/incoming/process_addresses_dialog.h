#pragma once

#include "app/main_window_services.h"

#include <QDialog>

class QDialogButtonBox;
class TfraEmailsAdd;

/// "Add/Remove Addresses": the add-addresses frame in a dialog whose OK processes the addresses.
class TdlgProcessAddresses : public QDialog {
public:
    explicit TdlgProcessAddresses(const ProcessAddressesRequest& request, QWidget* parent = nullptr);

    TfraEmailsAdd* Frame;
    QDialogButtonBox* Buttons;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    bool m_pasteNow = false;
};

/// Shows the dialog for the request over the active window; true when it processed the addresses.
bool RunProcessAddressesDialog(const ProcessAddressesRequest& request);
