/*
 * Finds a replacement for a word: one list shows the meanings that the thesaurus returns, the
 * other the synonyms of the current meaning, and a box holds the replacement. Signals pass each
 * choice on: a new current meaning refills the synonyms, and a new current synonym overwrites the
 * box, which can also be typed in. The rows of meanings and the entries of m_synonyms run in
 * parallel, so a look-up clears and fills them together. Replacement() gives what the box holds,
 * without outer blanks.
 */
#include "ui/editor/thesaurus_dialog.h"

#include "compose/thesaurus.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TThesaurusDialog::TThesaurusDialog(Thesaurus& thesaurus, const QString& word, QWidget* parent)
    : QDialog(parent), edtLookUp(new QLineEdit(this)), btnLookUp(new QPushButton("&Look Up", this)),
      lstMeanings(new QListWidget(this)), lstSynonyms(new QListWidget(this)), edtReplaceWith(new QLineEdit(this)),
      btnReplace(nullptr), m_thesaurus(thesaurus)
{
    setObjectName("dlgThesaurus");
    setWindowTitle("Thesaurus");
    edtLookUp->setObjectName("edtLookUp");
    btnLookUp->setObjectName("btnLookUp");
    btnLookUp->setAutoDefault(false);
    lstMeanings->setObjectName("lstMeanings");
    lstSynonyms->setObjectName("lstSynonyms");
    edtReplaceWith->setObjectName("edtReplaceWith");

    auto* lblLookUp = new QLabel("Looked &up:", this);
    lblLookUp->setBuddy(edtLookUp);
    auto* lblMeanings = new QLabel("&Meanings:", this);
    lblMeanings->setBuddy(lstMeanings);
    auto* lblSynonyms = new QLabel("&Synonyms:", this);
    lblSynonyms->setBuddy(lstSynonyms);
    auto* lblReplaceWith = new QLabel("&Replace with:", this);
    lblReplaceWith->setBuddy(edtReplaceWith);

    auto* box = new QDialogButtonBox(this);
    btnReplace = box->addButton("Re&place", QDialogButtonBox::AcceptRole);
    btnReplace->setObjectName("btnReplace");
    box->addButton(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblLookUp, 0, 0);
    grid->addWidget(edtLookUp, 0, 1);
    grid->addWidget(btnLookUp, 0, 2);
    grid->addWidget(lblMeanings, 1, 0);
    grid->addWidget(lblSynonyms, 1, 1, 1, 2);
    grid->addWidget(lstMeanings, 2, 0);
    grid->addWidget(lstSynonyms, 2, 1, 1, 2);
    grid->addWidget(lblReplaceWith, 3, 0);
    grid->addWidget(edtReplaceWith, 3, 1, 1, 2);
    grid->addWidget(box, 4, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    setTabOrder(edtLookUp, btnLookUp);
    setTabOrder(btnLookUp, lstMeanings);
    setTabOrder(lstMeanings, lstSynonyms);
    setTabOrder(lstSynonyms, edtReplaceWith);

    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnLookUp, &QPushButton::clicked, this, [this] { LookUp(edtLookUp->text()); });
    connect(edtLookUp, &QLineEdit::returnPressed, this, [this] { LookUp(edtLookUp->text()); });
    // These connections must stand before the first LookUp further down, since it fills the
    // synonyms only through them.
    connect(lstMeanings, &QListWidget::currentRowChanged, this, &TThesaurusDialog::ShowMeaning);
    connect(lstSynonyms, &QListWidget::currentTextChanged, edtReplaceWith, &QLineEdit::setText);
    connect(lstSynonyms, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        edtLookUp->setText(item->text());
        // text() returns a copy, so the word outlives the item, which LookUp deletes when it
        // clears the list.
        LookUp(item->text());
    });
    connect(edtReplaceWith, &QLineEdit::textChanged, this,
            [this](const QString& text) { btnReplace->setEnabled(!text.trimmed().isEmpty()); });

    resize(sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 80, fontMetrics().lineSpacing() * 22)));
    edtLookUp->setText(word);
    LookUp(word);
    edtReplaceWith->setFocus();
}

QString TThesaurusDialog::Replacement() const
{
    return edtReplaceWith->text().trimmed();
}

void TThesaurusDialog::LookUp(const QString& word)
{
    // If a meaning was current, clearing reports row -1, for which ShowMeaning merely empties the
    // synonyms.
    lstMeanings->clear();
    lstSynonyms->clear();
    m_synonyms.clear();
    const QList<ThesaurusMeaning> meanings = m_thesaurus.Lookup(word);
    for (const ThesaurusMeaning& meaning : meanings) {
        lstMeanings->addItem(meaning.Definition);
        m_synonyms.append(meaning.Synonyms);
    }
    if (meanings.isEmpty()) {
        auto* none = new QListWidgetItem("(no meanings found)", lstMeanings);
        // Without flags the notice cannot be picked like a meaning. It has no entry in m_synonyms,
        // so its row would show no synonyms.
        none->setFlags(Qt::NoItemFlags);
        edtReplaceWith->setText(word.trimmed());
    } else {
        // Starts the chain: ShowMeaning(0), then its first synonym, then the replace box. It has
        // to follow the loop, or m_synonyms would not have the row yet.
        lstMeanings->setCurrentRow(0);
    }
}

void TThesaurusDialog::ShowMeaning(int row)
{
    lstSynonyms->clear();
    // With two meanings, rows 0 and 1 pass; -1, which stands for no current row, is turned away.
    if (row < 0 || row >= m_synonyms.size())
        return;
    lstSynonyms->addItems(m_synonyms[row]);
    if (lstSynonyms->count() > 0)
        lstSynonyms->setCurrentRow(0);
}
