#pragma once

#include "foundation/smtp_address.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

/// "Update E-mail Address": one address, every address of a domain, or a list of changes.
class TdlgAddressUpdate : public QDialog {
public:
    enum Page { SinglePage = 0, DomainPage = 1, BatchPage = 2 };

    explicit TdlgAddressUpdate(QWidget* owner = nullptr);

    /// Fills the address boxes and the domain boxes from them.
    void SetAddresses(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress);
    Page ActivePage() const;

    QTabWidget* pgcPages;
    QLineEdit* edtOldAddress;
    QLineEdit* edtNewAddress;
    QCheckBox* chkAcknowledge;
    QLineEdit* edtOldDomain;
    QLineEdit* edtNewDomain;
    QCheckBox* chkAcknowledgeDomain;
    QLabel* lblBatch;
    QLabel* lblFormat;
    QPlainTextEdit* memBatch;
    QPushButton* btnLoad;
    QCheckBox* chkAcknowledgeBatch;
    QDialogButtonBox* btnButtons;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    void UpdateOkButton();
    void LoadList();

    bool m_shownBefore = false;
};

/// Opens the dialog with the addresses and carries out the changes that the user confirmed; true after OK.
bool PromptToUpdateEmailAddresses(const TSmtpAddress& oldAddress, const TSmtpAddress& newAddress);
