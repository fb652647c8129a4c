/*
 * Shows the known countries as a list with check boxes and hands back the names that are checked.
 * The prompt function fills the dialog from the caller's list, runs it and writes the choice back
 * only on acceptance. The check states in the list widget are the only record of the choice, and
 * the links, SetChecked and Checked all work on them directly.
 */
#include "ui/controls/edit_countries_dialog.h"

#include "foundation/country_list.h"
#include "ui/controls/editor_dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSet>
#include <QVBoxLayout>

namespace {

QLabel* MakeLink(const QString& name, const QString& text, QWidget* parent)
{
    // The target is a placeholder: it makes the text a link, so that a click or the keyboard
    // raises linkActivated, which the constructor connects.
    auto* link = new QLabel("<a href=\"#\">" + text.toHtmlEscaped() + "</a>", parent);
    link->setObjectName(name);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

}  // namespace

EditCountriesDialog::EditCountriesDialog(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel("&Block countries from joining your mailing list:", this)),
      cbxCountries(new QListWidget(this)), lblSelectAll(MakeLink("lblSelectAll", "Select All", this)),
      lblDeselectAll(MakeLink("lblDeselectAll", "Deselect All", this))
{
    setObjectName("dlgEditCountries");
    setWindowTitle("Select Blocked Countries");
    lblHeading->setObjectName("lblHeading");
    // The buddy lets the heading's mnemonic, Alt+B, move the focus to the list.
    lblHeading->setBuddy(cbxCountries);
    cbxCountries->setObjectName("cbxCountries");
    cbxCountries->setToolTip("Check the countries that you do NOT want to join your mailing list");
    cbxCountries->setUniformItemSizes(true);

    QStringList countries;
    GetCountryList(countries);
    for (const QString& country : countries) {
        auto* item = new QListWidgetItem(country, cbxCountries);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Qt draws a check box only for an item that has a check state, so even the unchecked
        // state must be set.
        item->setCheckState(Qt::Unchecked);
    }

    auto* links = new QHBoxLayout;
    links->addWidget(lblSelectAll);
    links->addWidget(lblDeselectAll);
    links->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(cbxCountries, 1);
    layout->addLayout(links);
    layout->addLayout(ButtonRow(*this, {}));

    connect(lblSelectAll, &QLabel::linkActivated, this, [this] { CheckAll(true); });
    connect(lblDeselectAll, &QLabel::linkActivated, this, [this] { CheckAll(false); });
    SetEditorSize(*this, 40, 24);
}

void EditCountriesDialog::SetChecked(const QStringList& countries)
{
    // Folding the case on both sides matches "france" to "France", and the set makes one lookup
    // per row enough. Rows that aren't named get unchecked, so the call replaces the earlier
    // choice. A name the list doesn't hold is ignored and therefore absent from Checked.
    QSet<QString> wanted;
    for (const QString& country : countries)
        wanted.insert(country.toCaseFolded());
    for (int row = 0; row < cbxCountries->count(); ++row) {
        QListWidgetItem* item = cbxCountries->item(row);
        item->setCheckState(wanted.contains(item->text().toCaseFolded()) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList EditCountriesDialog::Checked() const
{
    QStringList checked;
    // The result follows the order and spelling of the list, not those of the names passed to
    // SetChecked.
    for (int row = 0; row < cbxCountries->count(); ++row)
        if (cbxCountries->item(row)->checkState() == Qt::Checked)
            checked.append(cbxCountries->item(row)->text());
    return checked;
}

void EditCountriesDialog::CheckAll(bool checked)
{
    for (int row = 0; row < cbxCountries->count(); ++row)
        cbxCountries->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool PromptToEditBlockedCountries(QWidget* owner, QStringList& countries)
{
    EditCountriesDialog dialog(owner ? owner : DialogOwner());
    dialog.SetChecked(countries);
    // On cancel the caller's list stays untouched. True means the dialog was accepted, even if the
    // choice is the same as before.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    countries = dialog.Checked();
    return true;
}
