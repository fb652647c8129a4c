#include "ui/editor/personalization_options_dialog.h"

#include "compose/personalization_defaults.h"
#include "compose/personalization_options.h"
#include "compose/personalization_tokens.h"
#include "database/data_module.h"
#include "database/list_host.h"
#include "database/member_field_catalogue.h"
#include "foundation/country_list.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/sending_settings.h"
#include "platform/program_state.h"
#include "ui/controls/edit_text_dialog.h"
#include "ui/controls/help_viewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QStringList ListCustomFieldNames()
{
    return dmQV().Host().CustomFieldNames();
}

}  // namespace

PersonalizationOptionsDialog::PersonalizationOptionsDialog(QWidget* owner, const QString& text, bool showAll)
    : QDialog(owner), pgcOptions(new QTabWidget(this)), grdDefaults(new QTableWidget(0, 2, this)),
      chkShowAll(new QCheckBox("Show all common personalization fields", this)), cboDateFormat(new QComboBox(this)),
      edtCustomFormat(new QLineEdit(this)), chkShowYear(new QCheckBox("Show current year as:", this)),
      edtYearText(new QLineEdit(this)), lblExamples(new QLabel(this)), cboPostalRecipient(new QComboBox(this)),
      chkSkipCountry(new QCheckBox("Don't include country if it is:", this)), cboCountry(new QComboBox(this)),
      m_text(text)
{
    setObjectName("dlgPersonalizationOptions");
    setWindowTitle("Personalization Settings");
    pgcOptions->setObjectName("pgcOptions");
    grdDefaults->setObjectName("grdDefaults");
    grdDefaults->setHorizontalHeaderLabels({"Personalization Field", "Default Value"});
    grdDefaults->horizontalHeader()->setStretchLastSection(true);
    grdDefaults->verticalHeader()->hide();
    chkShowAll->setObjectName("chkShowAll");
    chkShowAll->setChecked(showAll);

    auto* defaultsPage = new QWidget(pgcOptions);
    auto* defaultsLayout = new QVBoxLayout(defaultsPage);
    defaultsLayout->addWidget(grdDefaults, 1);
    defaultsLayout->addWidget(chkShowAll);
    pgcOptions->addTab(defaultsPage, " Field Defaults ");

    cboDateFormat->setObjectName("cboDateFormat");
    cboDateFormat->addItems(PersonalizationDateFormatItems());
    edtCustomFormat->setObjectName("edtCustomFormat");
    edtCustomFormat->setText(kDefaultCustomDateFormat);
    chkShowYear->setObjectName("chkShowYear");
    edtYearText->setObjectName("edtYearText");
    lblExamples->setObjectName("lblExamples");
    cboPostalRecipient->setObjectName("cboPostalRecipient");
    cboPostalRecipient->addItems(
        {"Full name, otherwise Company", "Company, otherwise Fulll name", "Always Full name and Company"});
    chkSkipCountry->setObjectName("chkSkipCountry");
    cboCountry->setObjectName("cboCountry");
    QStringList countries;
    GetCountryList(countries);
    cboCountry->addItems(countries);
    cboCountry->setEditable(true);

    auto* otherPage = new QWidget(pgcOptions);
    auto* dates = new QGroupBox("Dates", otherPage);
    auto* datesLayout = new QFormLayout(dates);
    auto* formatLabel = new QLabel("&Date format:", dates);
    formatLabel->setBuddy(cboDateFormat);
    datesLayout->addRow(formatLabel, cboDateFormat);
    datesLayout->addRow(QString(), edtCustomFormat);
    datesLayout->addRow(chkShowYear, edtYearText);
    datesLayout->addRow("Examples:", lblExamples);
    auto* postal = new QGroupBox("Postal Address", otherPage);
    auto* postalLayout = new QFormLayout(postal);
    auto* recipientLabel = new QLabel("&First line:", postal);
    recipientLabel->setBuddy(cboPostalRecipient);
    postalLayout->addRow(recipientLabel, cboPostalRecipient);
    postalLayout->addRow(chkSkipCountry, cboCountry);
    auto* otherLayout = new QVBoxLayout(otherPage);
    otherLayout->addWidget(dates);
    otherLayout->addWidget(postal);
    otherLayout->addStretch();
    pgcOptions->addTab(otherPage, " Other Settings ");

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcOptions, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { ShowHelpTopic(this, "index11.htm#Default_Field_Values"); });
    connect(chkShowAll, &QCheckBox::toggled, this, [this](bool checked) { FillRows(checked); });
    connect(cboDateFormat, &QComboBox::currentIndexChanged, this, &PersonalizationOptionsDialog::UpdateDateControls);
    connect(edtCustomFormat, &QLineEdit::textChanged, this, &PersonalizationOptionsDialog::UpdateDateControls);
    connect(chkShowYear, &QCheckBox::toggled, this, &PersonalizationOptionsDialog::UpdateDateControls);
    connect(edtYearText, &QLineEdit::textChanged, this, &PersonalizationOptionsDialog::UpdateDateControls);
    connect(chkSkipCountry, &QCheckBox::toggled, cboCountry, &QWidget::setEnabled);
    connect(grdDefaults, &QTableWidget::itemChanged, this, [this] { m_edited = true; });
    connect(grdDefaults, &QTableWidget::cellDoubleClicked, this, &PersonalizationOptionsDialog::EditSelectedRow);
    for (const QKeySequence& keys : {QKeySequence("Ctrl+E"), QKeySequence("Alt+Return")}) {
        auto* shortcut = new QShortcut(keys, grdDefaults, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &PersonalizationOptionsDialog::EditSelectedRow);
    }

    FillRows(showAll);
    ShowSettings();
}

void PersonalizationOptionsDialog::FillRows(bool showAll)
{
    const QSignalBlocker blocker(grdDefaults);
    const QStringList tokens = PersonalizationOptionTokens(m_text, showAll, ListCustomFieldNames());
    grdDefaults->setRowCount(int(tokens.size()) + 1);
    for (int row = 0; row < tokens.size(); ++row) {
        auto* token = new QTableWidgetItem(tokens[row]);
        token->setFlags(token->flags() & ~Qt::ItemIsEditable);
        grdDefaults->setItem(row, 0, token);
        grdDefaults->setItem(row, 1, new QTableWidgetItem(GetPersonalizationDefault(tokens[row])));
    }
    // A last row for a field that the list does not name yet.
    grdDefaults->setItem(int(tokens.size()), 0, new QTableWidgetItem());
    grdDefaults->setItem(int(tokens.size()), 1, new QTableWidgetItem());
    grdDefaults->resizeColumnToContents(0);
}

void PersonalizationOptionsDialog::ShowSettings()
{
    const TPersonalizationSettings& settings = Instance<TPersonalizationSettings>();
    const QString format = settings.PersonalizationCustomDateFormat;
    const QString item = DateFormatItemFor(format);
    cboDateFormat->setCurrentText(item);
    if (item == QLatin1String(kCustomDateFormatItem))
        edtCustomFormat->setText(format);
    const QString yearText = settings.PersonalizationCustomDateCurrentYearText;
    chkShowYear->setChecked(!yearText.isEmpty());
    edtYearText->setText(yearText.isEmpty() ? QString(kDefaultCurrentYearText)
                                            : (yearText == u"-" ? QString() : yearText));
    cboPostalRecipient->setCurrentIndex(std::min<int>(settings.PersonalizationPostalAddressRecipient, 2));
    chkSkipCountry->setChecked(!settings.PersonalizationSkipCountry.isEmpty());
    cboCountry->setCurrentText(settings.PersonalizationSkipCountry.isEmpty() ? QStringLiteral("USA")
                                                                             : settings.PersonalizationSkipCountry);
    cboCountry->setEnabled(chkSkipCountry->isChecked());
    m_edited = false;
    UpdateDateControls();
}

void PersonalizationOptionsDialog::UpdateDateControls()
{
    const QString item = cboDateFormat->currentText();
    edtCustomFormat->setVisible(item == QLatin1String(kCustomDateFormatItem));
    chkShowYear->setEnabled(item != QLatin1String(kDefaultDateFormatItem));
    edtYearText->setEnabled(chkShowYear->isEnabled() && chkShowYear->isChecked());
    lblExamples->setText(DateFormatExamples(DateFormatInEffect(), YearTextInEffect()));
}

QString PersonalizationOptionsDialog::YearTextInEffect() const
{
    return EffectiveCurrentYearText(chkShowYear->isChecked(), edtYearText->text());
}

QString PersonalizationOptionsDialog::DateFormatInEffect() const
{
    return EffectiveDateFormat(cboDateFormat->currentText(), edtCustomFormat->text());
}

void PersonalizationOptionsDialog::EditSelectedRow()
{
    const int row = grdDefaults->currentRow();
    if (row < 0 || !grdDefaults->item(row, 0))
        return;
    const QString token = grdDefaults->item(row, 0)->text();
    QString value = DecodeLineBreaks(grdDefaults->item(row, 1)->text(), false);
    if (!PromptToEditText("Edit Default Fields", Format("Specify a value for \"%s\"", token), false, value))
        return;
    grdDefaults->item(row, 1)->setText(EncodeLineBreaks(value));
    m_edited = true;
}

void PersonalizationOptionsDialog::accept()
{
    if (m_edited) {
        QList<DefaultValueRow> rows;
        for (int row = 0; row < grdDefaults->rowCount(); ++row) {
            const QTableWidgetItem* token = grdDefaults->item(row, 0);
            const QTableWidgetItem* value = grdDefaults->item(row, 1);
            if (token && !token->text().trimmed().isEmpty())
                rows.append({.Token = token->text().trimmed(), .Value = value ? value->text() : QString()});
        }
        if (!SavePersonalizationDefaults(rows))
            ShowError("An error was encountered saving your default values.");
    }
    TPersonalizationSettings& settings = Instance<TPersonalizationSettings>();
    settings.PersonalizationCustomDateFormat = DateFormatInEffect();
    settings.PersonalizationCustomDateCurrentYearText = YearTextInEffect();
    settings.PersonalizationPostalAddressRecipient = quint8(cboPostalRecipient->currentIndex());
    settings.PersonalizationSkipCountry = chkSkipCountry->isChecked() ? cboCountry->currentText() : QString();
    QDialog::accept();
}

void ShowPersonalizationOptions(QWidget* owner, const QString& text, bool showAll)
{
    PersonalizationOptionsDialog dialog(owner, text, showAll);
    dialog.exec();
}
