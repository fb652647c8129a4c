#pragma once
// The spelling check of an editor: the dialog that shows each word the checker does not know, with its suggestions,
// and the text it walks through.

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class HtmlControl;
class SpellChecker;
class Thesaurus;

/// The text that a check walks through. Positions count characters of Text().
class SpellCheckTarget {
public:
    virtual ~SpellCheckTarget() = default;
    virtual QString Text() = 0;
    /// Shows the word to the user.
    virtual void Select(int start, int length) = 0;
    virtual void Replace(int start, int length, const QString& text) = 0;
};

std::unique_ptr<SpellCheckTarget> LineEditTarget(QLineEdit& edit);
std::unique_ptr<SpellCheckTarget> PlainTextTarget(QPlainTextEdit& edit);
/// beforeChange runs before the check changes the document.
std::unique_ptr<SpellCheckTarget> HtmlTarget(HtmlControl& control, std::function<void()> beforeChange = {});

class TSpellingDialog : public QDialog {
public:
    TSpellingDialog(SpellChecker& checker, SpellCheckTarget& target, QWidget* parent = nullptr);
    ~TSpellingDialog() override;

    /// Checks from the position on and shows the dialog while misspelt words remain. False when the user cancelled.
    bool Run(int from);
    /// Opens the checker's options; the current word is checked again afterwards.
    std::function<void()> OnOptions;
    /// The thesaurus, when there is one.
    Thesaurus* Words = nullptr;

    QTextEdit* edtNotInDictionary;
    QLineEdit* edtChangeTo;
    QListWidget* lstSuggestions;
    QPushButton* btnIgnore;
    QPushButton* btnIgnoreAll;
    QPushButton* btnChange;
    QPushButton* btnChangeAll;
    QPushButton* btnAdd;
    QPushButton* btnThesaurus;
    QPushButton* btnOptions;
    QPushButton* btnCancel;

private:
    /// Goes to the next misspelt word from the position; accepts the dialog at the end of the text.
    void Advance(int from);
    void ShowWord();
    void Change(bool all);
    void ShowThesaurus();
    void ShowOptions();

    SpellChecker& m_checker;
    SpellCheckTarget& m_target;
    int m_start = 0;
    QString m_word;
    bool m_finished = false;
};
