#pragma once

#include "ui/options/options_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

/// "Blocking": the addresses, domains, countries and texts that may never join, and what blocked subscribers get.
class BlockingPage : public OptionsPage {
public:
    explicit BlockingPage(OptionsDialogContext& context);

    QString Caption() const override { return "Blocking"; }
    QString HelpTopic() const override { return "index25.htm"; }
    void Load() override;
    void WriteBack(OptionsWriteBack piece) override;
    QList<QWidget*> WidthFollowers() const override;

    QLineEdit* edtBlockedAddresses;
    QPushButton* btnBlockedAddressesEdit;
    QListWidget* lbxCountryBlock_;
    QPushButton* btnEditCountries;
    QComboBox* cmbUnsubscriberBlocking_;
    QLineEdit* edtBlockedText;
    QPushButton* btninvalidentries;
    QCheckBox* chkBlockInvalidTlds_;
    QCheckBox* chkBlockUndeliverables;
    QComboBox* cmbBlockedAddressAcknowledgement;
    QGroupBox* grpBlocked;
    QGroupBox* grpBlockingOptions;

    /// The summary of the blocked-addresses table.
    void ShowBlockedAddresses();
    /// The working list of the blocked texts, joined with ",".
    void ShowBlockedTexts();

private:
    void EditBlockedAddresses();
    void EditCountries();
    void EditBlockedTexts();
};
