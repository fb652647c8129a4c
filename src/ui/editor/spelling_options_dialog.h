#pragma once
// The options of the spelling checker: what it checks and passes over, its dictionary, the user's own words and the
// corrections made while typing.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class SpellChecker;

class TSpellingOptionsDialog : public QDialog {
public:
    explicit TSpellingOptionsDialog(SpellChecker& checker, QWidget* parent = nullptr);

    /// Writes the choices into the checker's configuration, saves it and opens the chosen dictionary.
    void Apply();

    QCheckBox* chkLiveSpelling;
    QCheckBox* chkLiveCorrect;
    QCheckBox* chkIgnoreUpperCase;
    QCheckBox* chkIgnoreWithNumbers;
    QCheckBox* chkIgnoreInternet;
    QComboBox* cmbLanguage;
    QListWidget* lstUserWords;
    QPushButton* btnRemoveWord;
    QListWidget* lstAutoCorrect;
    QPushButton* btnRemoveCorrection;

private:
    SpellChecker& m_checker;
    QStringList m_removedWords;
    QStringList m_removedCorrections;
};

/// Shows the options dialog; true when the user changed them with OK.
bool ShowSpellingOptions(SpellChecker& checker, QWidget* parent);
