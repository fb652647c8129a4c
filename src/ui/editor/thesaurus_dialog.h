#pragma once
// The thesaurus: the meanings of a word and the words of like meaning, one of which can take its place.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class Thesaurus;

class TThesaurusDialog : public QDialog {
public:
    TThesaurusDialog(Thesaurus& thesaurus, const QString& word, QWidget* parent = nullptr);

    /// The word chosen to replace the one looked up.
    QString Replacement() const;

    QLineEdit* edtLookUp;
    QPushButton* btnLookUp;
    QListWidget* lstMeanings;
    QListWidget* lstSynonyms;
    QLineEdit* edtReplaceWith;
    QPushButton* btnReplace;

private:
    void LookUp(const QString& word);
    void ShowMeaning(int row);

    Thesaurus& m_thesaurus;
    QList<QStringList> m_synonyms;
};
