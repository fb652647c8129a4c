#include "ui/options/database_advanced_dialog.h"

#include "app/program_settings.h"
#include "database/record_accessors.h"
#include "foundation/entry_list_rules.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "ui/controls/edit_entries_dialog.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/help_viewer.h"
#include "ui/options/extra_advanced_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kDesignedVacationDays = 90;

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

QSpinBox* StarSpin(const char* name, QWidget* parent)
{
    auto* spin = Named(new QSpinBox(parent), name);
    spin->setRange(1, 100000);
    return spin;
}

}  // namespace

TdlgOptionsDBAdvanced::TdlgOptionsDBAdvanced(QWidget* owner) : QDialog(owner)
{
    setObjectName("dlgOptionsDBAdvanced");
    setWindowTitle("Advanced Options");

    auto* database = new QGroupBox("Database", this);
    chkFastDB =
        Named(new QCheckBox("Disable all &logging of history, message delivery and statistics", database), "chkFastDB");
    chkFastDB->setToolTip("Speeds up large mailing lists; no history, sending logs or statistics are kept");
    chkBeepOnCompletingSlowOperation =
        Named(new QCheckBox("&Beep upon completion of slow operations", database), "chkBeepOnCompletingSlowOperation");
    auto* databaseLayout = new QVBoxLayout(database);
    databaseLayout->addWidget(chkFastDB);
    databaseLayout->addWidget(chkBeepOnCompletingSlowOperation);

    auto* members = new QGroupBox("Members", this);
    chkConfirmAllSubscribes =
        Named(new QCheckBox("&Prompt to confirm subscription of all addresses", members), "chkConfirmAllSubscribes");
    chkSaveSubscribeMessages =
        Named(new QCheckBox("&Save subscription messages to the database", members), "chkSaveSubscribeMessages");
    chkMaximumVacationDays =
        Named(new QCheckBox("&Reset member's vacation status after", members), "chkMaximumVacationDays");
    spnMaximumVacationDays = Named(new QSpinBox(members), "spnMaximumVacationDays");
    spnMaximumVacationDays->setRange(7, 10000);
    spnMaximumVacationDays->setValue(kDesignedVacationDays);
    chkGuessFirstLastName =
        Named(new QCheckBox("E&xtract first and last names from the full name", members), "chkGuessFirstLastName");
    chkCanJoinMultiple = Named(new QCheckBox("&Members can belong to multiple groups", members), "chkCanJoinMultiple");
    chkAlwaysShowFailures =
        Named(new QCheckBox("&Always show errors when manually adding or removing addresses", members),
              "chkAlwaysShowFailures");
    edtIgnoreDomains = Named(new QLineEdit(members), "edtIgnoreDomains");
    edtIgnoreDomains->setToolTip("Mailing list commands from these domains are not performed");
    btnIgnoreDomains = Named(new QPushButton("&Edit...", members), "btnIgnoreDomains");
    auto* ignoreLabel = new QLabel("&Ignore the domain(s):", members);
    ignoreLabel->setBuddy(edtIgnoreDomains);

    auto* vacation = new QHBoxLayout;
    vacation->addWidget(chkMaximumVacationDays);
    vacation->addWidget(spnMaximumVacationDays);
    vacation->addWidget(new QLabel("days", members));
    vacation->addStretch(1);
    auto* ignore = new QHBoxLayout;
    ignore->addWidget(ignoreLabel);
    ignore->addWidget(edtIgnoreDomains, 1);
    ignore->addWidget(btnIgnoreDomains);
    auto* membersLayout = new QVBoxLayout(members);
    membersLayout->addWidget(chkConfirmAllSubscribes);
    membersLayout->addWidget(chkSaveSubscribeMessages);
    membersLayout->addLayout(vacation);
    membersLayout->addWidget(chkGuessFirstLastName);
    membersLayout->addWidget(chkCanJoinMultiple);
    membersLayout->addWidget(chkAlwaysShowFailures);
    membersLayout->addLayout(ignore);

    auto* stars = new QGroupBox("Star Status", this);
    cmbStarStatusCriteria = Named(new QComboBox(stars), "cmbStarStatusCriteria");
    for (const char* name : kStarStatusCriteriaNames)
        cmbStarStatusCriteria->addItem(name);
    spnStar1Status = StarSpin("spnStar1Status", stars);
    spnStar2Status = StarSpin("spnStar2Status", stars);
    spnStar3Status = StarSpin("spnStar3Status", stars);
    lblStar1Type = Named(new QLabel("Messages", stars), "lblStar1Type");
    lblStar2Type = Named(new QLabel("Messages", stars), "lblStar2Type");
    lblStar3Type = Named(new QLabel("Messages", stars), "lblStar3Type");
    auto* starsLayout = new QGridLayout(stars);
    const auto addRow = [&](int row, const QString& caption, QWidget* field, QWidget* unit) {
        auto* label = new QLabel(caption, stars);
        label->setBuddy(field);
        starsLayout->addWidget(label, row, 0);
        starsLayout->addWidget(field, row, 1);
        if (unit)
            starsLayout->addWidget(unit, row, 2);
    };
    addRow(0, "Star Status &criteria:", cmbStarStatusCriteria, nullptr);
    addRow(1, "Members have \"Star\" status after:", spnStar1Status, lblStar1Type);
    addRow(2, "And \"Double Star\" status after:", spnStar2Status, lblStar2Type);
    addRow(3, "And \"Super Star\" status after:", spnStar3Status, lblStar3Type);
    starsLayout->setColumnStretch(3, 1);

    btnAdvanced = Named(new QPushButton("Extra Advanced &Options...", this), "btnAdvanced");
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    btnOK = Named(buttons->button(QDialogButtonBox::Ok), "btnOK");
    btnCancel = Named(buttons->button(QDialogButtonBox::Cancel), "btnCancel");
    btnHelp = Named(buttons->button(QDialogButtonBox::Help), "btnHelp");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnAdvanced);
    bottom->addWidget(buttons, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(database);
    layout->addWidget(members);
    layout->addWidget(stars);
    layout->addStretch(1);
    layout->addLayout(bottom);

    TDatabaseSettings& db = Instance<TDatabaseSettings>();
    TProgramSettings& program = Instance<TProgramSettings>();
    TStarStatusSettings& star = Instance<TStarStatusSettings>();
    m_bindings.Bind(cmbStarStatusCriteria, star.StarStatusCriteria);
    m_bindings.Bind(spnStar1Status, star.StarStatus1Star);
    m_bindings.Bind(spnStar2Status, star.StarStatus2Star);
    m_bindings.Bind(spnStar3Status, star.StarStatus3Star);
    m_bindings.Bind(
        [this, &db] {
            // Unchecked keeps the designed number of days, which checking the box again offers.
            if (db.MaximumVacationDays > 0)
                spnMaximumVacationDays->setValue(db.MaximumVacationDays);
            chkMaximumVacationDays->setChecked(db.MaximumVacationDays > 0);
        },
        [this, &db] {
            db.MaximumVacationDays = chkMaximumVacationDays->isChecked() ? spnMaximumVacationDays->value() : 0;
        });
    m_bindings.Bind(chkConfirmAllSubscribes, db.ConfirmAllSubscribes);
    m_bindings.Bind(chkSaveSubscribeMessages, db.SaveSubscribeMessages);
    m_bindings.Bind(chkGuessFirstLastName, db.GuessFirstLastName);
    m_bindings.Bind(chkCanJoinMultiple, db.MultipleCategorySupport);
    m_bindings.Bind(
        [this, &db] {
            TDeliverySettings& delivery = Instance<TDeliverySettings>();
            const int on = int(db.DisableHistory) + int(db.DisableStatistics) + int(delivery.DisableSendingLogs);
            // The third state shows a mixture; the user can only choose all or none.
            chkFastDB->setTristate(on == 1 || on == 2);
            m_fastDBShown = on == 0 ? Qt::Unchecked : on == 3 ? Qt::Checked : Qt::PartiallyChecked;
            chkFastDB->setCheckState(m_fastDBShown);
        },
        [this, &db] {
            const Qt::CheckState state = chkFastDB->checkState();
            if (state == Qt::PartiallyChecked || state == m_fastDBShown)
                return;
            const bool off = state == Qt::Checked;
            db.DisableHistory = off;
            db.DisableStatistics = off;
            Instance<TDeliverySettings>().DisableSendingLogs = off;
        });
    m_bindings.Bind(chkAlwaysShowFailures, program.AlwaysShowProcessingFailures);
    m_bindings.Bind(edtIgnoreDomains, program.IgnoreDomains);
    m_bindings.Bind(chkBeepOnCompletingSlowOperation, db.BeepOnCompletingSlowOperation);

    connect(chkMaximumVacationDays, &QCheckBox::toggled, spnMaximumVacationDays, &QWidget::setEnabled);
    connect(cmbStarStatusCriteria, &QComboBox::currentIndexChanged, this, [this] { UpdateStarUnits(); });
    connect(btnIgnoreDomains, &QPushButton::clicked, this, [this] {
        PromptToEditEntriesText(this, "Edit Ignore Domains", EntryOption::LowerCase | EntryOption::AddressPattern,
                                *edtIgnoreDomains,
                                "Note: Add each domain on a new line in the form *@domain (such as *@example.com)",
                                "Don't process mailing list commands for the following domains (such as yours):");
    });
    connect(btnAdvanced, &QPushButton::clicked, this, [this] {
        try {
            ShowExtraAdvancedOptions(this);
        } catch (const EError& error) {
            ShowError(error.Message());
        }
    });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, "index29.htm"); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        SaveSettings();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    LoadSettings();
}

void TdlgOptionsDBAdvanced::LoadSettings()
{
    m_bindings.Load();
    spnMaximumVacationDays->setEnabled(chkMaximumVacationDays->isChecked());
    UpdateStarUnits();
}

void TdlgOptionsDBAdvanced::SaveSettings()
{
    if (!chkCanJoinMultiple->isChecked() && Instance<TDatabaseSettings>().MultipleCategorySupport)
        ShowInformation(
            "You have specified that members can only belong to a single group.  This change will only affect new "
            "subscriptions to your mailing list.  Existing groups members may already be subsribed to multiple "
            "groups.  To change the group membership of existing mailing list members, select Edit>Group "
            "Membership from the main menu.");
    m_bindings.Save();
}

void TdlgOptionsDBAdvanced::UpdateStarUnits()
{
    const QString unit = cmbStarStatusCriteria->currentIndex() == TStarStatusSettings::MembershipYears
                             ? QStringLiteral("Years")
                             : QStringLiteral("Messages");
    for (QLabel* label : {lblStar1Type, lblStar2Type, lblStar3Type})
        label->setText(unit);
}

bool ShowDatabaseAdvancedOptions(QWidget* owner)
{
    TdlgOptionsDBAdvanced dialog(owner ? owner : DialogOwner());
    return dialog.exec() == QDialog::Accepted;
}
