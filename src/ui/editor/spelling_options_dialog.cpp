/*
 * Builds the spelling dialog from a SpellChecker and writes the choices back when the user presses
 * OK. The constructor makes the check boxes from one table, kOptionBoxes, and Apply walks the same
 * table to store them, so a box and its option bit stay paired. Words and corrections that the
 * user removes leave the lists at once, but are only queued in m_removedWords and
 * m_removedCorrections until Apply hands them to the checker. Cancel therefore leaves the checker
 * as it was.
 */
#include "ui/editor/spelling_options_dialog.h"

#include "compose/spell_checker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One check box of the dialog. Box is a pointer to the dialog's member, so that the constructor
// can fill that member and Apply can read it through the same row. Option is a bit, tested against
// AvailableOptions.
struct OptionBox {
    QCheckBox* TSpellingOptionsDialog::*Box;
    int Option;
    const char* Name;
    const char* Caption;
};

// The order here is the order on the screen. A new option needs a row here and a member in the
// dialog; the two loops then create, show and store it.
constexpr OptionBox kOptionBoxes[] = {
    {&TSpellingOptionsDialog::chkLiveSpelling, SpellOption::LiveSpelling, "chkLiveSpelling",
     "Check spelling as you &type"},
    {&TSpellingOptionsDialog::chkLiveCorrect, SpellOption::LiveCorrect, "chkLiveCorrect",
     "&Correct spelling as you type"},
    {&TSpellingOptionsDialog::chkIgnoreUpperCase, SpellOption::IgnoreUpperCase, "chkIgnoreUpperCase",
     "Ignore words in &UPPERCASE"},
    {&TSpellingOptionsDialog::chkIgnoreWithNumbers, SpellOption::IgnoreWithNumbers, "chkIgnoreWithNumbers",
     "Ignore words with &numbers"},
    {&TSpellingOptionsDialog::chkIgnoreInternet, SpellOption::IgnoreInternet, "chkIgnoreInternet",
     "Ignore &Internet and e-mail addresses"},
};

// Turns a dictionary's code into a readable name: "en_US" gives "English (United States)". QLocale
// falls back to the C locale for a code that it does not know, and the code itself is then shown.
QString LanguageName(const QString& code)
{
    const QLocale locale(code);
    if (locale.language() == QLocale::C)
        return code;
    return QString("%1 (%2)").arg(QLocale::languageToString(locale.language()),
                                  QLocale::territoryToString(locale.territory()));
}

/// A list with a Remove button under it, in a group box.
QGroupBox* ListGroup(QWidget* parent, const QString& title, QListWidget* list, QPushButton* remove)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(list, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(remove);
    layout->addLayout(row);
    // The button starts disabled because the handler below runs only when the current row changes.
    remove->setEnabled(false);
    QObject::connect(list, &QListWidget::currentRowChanged, remove, [list, remove](int row) {
        // The row is -1 when nothing is current, for instance after the last item has gone, so it
        // is tested before the item is looked up.
        remove->setEnabled(row >= 0 && list->item(row) && (list->item(row)->flags() & Qt::ItemIsEnabled));
    });
    return group;
}

}  // namespace

// Keeps a reference to the checker, which must outlive the dialog.
TSpellingOptionsDialog::TSpellingOptionsDialog(SpellChecker& checker, QWidget* parent)
    : QDialog(parent), cmbLanguage(new QComboBox(this)), lstUserWords(new QListWidget(this)),
      btnRemoveWord(new QPushButton("&Remove", this)), lstAutoCorrect(new QListWidget(this)),
      btnRemoveCorrection(new QPushButton("R&emove", this)), m_checker(checker)
{
    setObjectName("dlgSpellingOptions");
    setWindowTitle("Spelling Options");
    const SpellConfiguration& config = checker.Configuration();

    auto* options = new QGroupBox("Options", this);
    auto* optionsLayout = new QVBoxLayout(options);
    for (const OptionBox& entry : kOptionBoxes) {
        // A reference to the member itself, so the assignment below sets chkLiveSpelling and the
        // others.
        QCheckBox*& box = this->*entry.Box;
        box = new QCheckBox(entry.Caption, options);
        box->setObjectName(entry.Name);
        box->setChecked(config.Has(entry.Option));
        // An option that is not available still gets its box, only hidden. The members are thus
        // valid pointers for the code below and for Apply.
        box->setVisible((config.AvailableOptions & entry.Option) != 0);
        optionsLayout->addWidget(box);
    }
    // For the two live options the checker's own flags decide, and replace the state that the loop
    // took from the configuration.
    chkLiveSpelling->setChecked(checker.LiveSpelling);
    chkLiveCorrect->setChecked(checker.LiveCorrect);

    cmbLanguage->setObjectName("cmbLanguage");
    for (const SpellDictionaryFile& file : checker.AvailableDictionaries())
        cmbLanguage->addItem(LanguageName(file.Language), file.Language);
    // findData gives -1 when the checker's language has no dictionary in the list; the first entry
    // is then chosen.
    cmbLanguage->setCurrentIndex(qMax(0, cmbLanguage->findData(checker.Language())));
    // Must come before the placeholder is added, which would otherwise count as a dictionary and
    // enable the list. The placeholder carries no data, so Apply reads an empty language from it
    // and keeps the configured one.
    cmbLanguage->setEnabled(cmbLanguage->count() > 0);
    auto* lblLanguage = new QLabel("&Dictionary:", this);
    lblLanguage->setBuddy(cmbLanguage);
    if (cmbLanguage->count() == 0)
        cmbLanguage->addItem("(no dictionary installed)");

    lstUserWords->setObjectName("lstUserWords");
    btnRemoveWord->setObjectName("btnRemoveWord");
    lstUserWords->addItems(checker.UserWords());
    lstAutoCorrect->setObjectName("lstAutoCorrect");
    btnRemoveCorrection->setObjectName("btnRemoveCorrection");
    for (const QString& line : checker.AutoCorrections()) {
        // A correction "teh=the" is shown as "teh → the". The part before the first "=", here
        // "teh", is kept as data, because RemoveAutoCorrection is called with that and not with
        // the shown text.
        auto* item = new QListWidgetItem(QString(line).replace(u'=', QStringLiteral(" \u2192 ")), lstAutoCorrect);
        item->setData(Qt::UserRole, line.section(u'=', 0, 0));
    }

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    box->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(options, 0, 0, 1, 2);
    grid->addWidget(lblLanguage, 1, 0);
    grid->addWidget(cmbLanguage, 1, 1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(ListGroup(this, "&Words you added", lstUserWords, btnRemoveWord));
    lists->addWidget(ListGroup(this, "Corrections &while typing", lstAutoCorrect, btnRemoveCorrection));
    grid->addLayout(lists, 2, 0, 1, 2);
    grid->addWidget(box, 3, 0, 1, 2);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    connect(btnRemoveWord, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = lstUserWords->currentItem()) {
            // The text is taken before the item is deleted. Deleting a QListWidgetItem also takes
            // it out of its list.
            m_removedWords.append(item->text());
            delete item;
        }
    });
    connect(btnRemoveCorrection, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = lstAutoCorrect->currentItem()) {
            m_removedCorrections.append(item->data(Qt::UserRole).toString());
            delete item;
        }
    });
    // Apply runs before accept, so the checker is up to date when exec returns to the caller.
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 75, fontMetrics().lineSpacing() * 26)));
}

void TSpellingOptionsDialog::Apply()
{
    SpellConfiguration& config = m_checker.Configuration();
    // Options that are not available are passed over, so a hidden box does not overwrite their
    // stored value.
    for (const OptionBox& entry : kOptionBoxes)
        if (config.AvailableOptions & entry.Option)
            config.Set(entry.Option, (this->*entry.Box)->isChecked());
    m_checker.LiveSpelling = chkLiveSpelling->isChecked();
    m_checker.LiveCorrect = chkLiveCorrect->isChecked();
    const QString language = cmbLanguage->currentData().toString();
    if (!language.isEmpty())
        config.Language = language;
    config.Save();
    m_checker.Open();
    // The queued removals come after Open, so they act on the state that opening the dictionary
    // leaves.
    for (const QString& word : m_removedWords)
        m_checker.RemoveUserWord(word);
    for (const QString& word : m_removedCorrections)
        m_checker.RemoveAutoCorrection(word);
}

// Runs the dialog modally. It lives only for this call, and with it the queued removals, which are
// dropped on Cancel.
bool ShowSpellingOptions(SpellChecker& checker, QWidget* parent)
{
    TSpellingOptionsDialog dialog(checker, parent);
    return dialog.exec() == QDialog::Accepted;
}
