/*
 * Walks a text from one misspelt word to the next, through a SpellCheckTarget that hides which
 * kind of editor holds it. Run starts the walk and opens the dialog only if a word needs the user;
 * Advance finds the word, keeps it in m_start and m_word, selects it in the editor and fills the
 * dialog. The buttons act on that stored word and call Advance again, until it reaches the end and
 * accepts the dialog. Positions are offsets into the target's current text, so every replacement
 * has to be followed by a fresh search.
 */
#include "ui/editor/spelling_dialog.h"

#include "compose/spell_checker.h"
#include "compose/thesaurus.h"
#include "ui/editor/html_control.h"
#include "ui/editor/thesaurus_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Holds only a reference, as the other targets do, so the editor has to outlive the target.
class LineTarget : public SpellCheckTarget {
public:
    explicit LineTarget(QLineEdit& edit) : m_edit(edit) {}
    QString Text() override { return m_edit.text(); }
    void Select(int start, int length) override { m_edit.setSelection(start, length); }
    void Replace(int start, int length, const QString& text) override
    {
        // insert replaces whatever is selected, so the selection determines which characters go.
        m_edit.setSelection(start, length);
        m_edit.insert(text);
    }

private:
    QLineEdit& m_edit;
};

class PlainTarget : public SpellCheckTarget {
public:
    explicit PlainTarget(QPlainTextEdit& edit) : m_edit(edit) {}
    // Paragraph breaks become single newlines here, so an offset in this string is also a cursor
    // position in the document.
    QString Text() override { return m_edit.document()->toPlainText(); }
    void Select(int start, int length) override
    {
        m_edit.setTextCursor(Cursor(start, length));
        m_edit.ensureCursorVisible();
    }
    void Replace(int start, int length, const QString& text) override
    {
        QTextCursor cursor = Cursor(start, length);
        // Inserting over a selection removes it first; the cursor then stands after the new text,
        // and the editor takes it over.
        cursor.insertText(text);
        m_edit.setTextCursor(cursor);
    }

private:
    QTextCursor Cursor(int start, int length) const
    {
        QTextCursor cursor(m_edit.document());
        // The first call moves anchor and position together; the second moves the position alone,
        // which spans the word.
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        return cursor;
    }
    QPlainTextEdit& m_edit;
};

class HtmlControlTarget : public SpellCheckTarget {
public:
    HtmlControlTarget(HtmlControl& control, std::function<void()> beforeChange)
        : m_control(control), m_beforeChange(std::move(beforeChange))
    {
    }
    QString Text() override
    {
        // Offsets found in this text are later given to SelectTextRange, so the wait comes before
        // the reading to let earlier changes arrive.
        m_control.WaitForMirror();
        return m_control.BodyText();
    }
    void Select(int start, int length) override { m_control.SelectTextRange(start, length); }
    void Replace(int start, int length, const QString& text) override
    {
        // Runs before the selection moves and once for every replacement, including those that
        // Advance makes without asking.
        if (m_beforeChange)
            m_beforeChange();
        m_control.SelectTextRange(start, length);
        m_control.InsertText(text);
        m_control.WaitForMirror();
    }

private:
    HtmlControl& m_control;
    std::function<void()> m_beforeChange;
};

/// The words around the misspelt one on its line, with that word marked.
QString ContextHtml(const QString& text, int start, int length)
{
    constexpr int kAround = 70;
    // Takes up to 70 characters on each side, then narrows to the word's own line. In "one\ntwo
    // wrod here" the word starts at 8; the scan backwards meets the break at 3, so from becomes 4
    // and the result reads "two wrod here" with "wrod" marked.
    int from = qMax(0, start - kAround);
    int to = qMin(int(text.size()), start + length + kAround);
    for (int i = start - 1; i >= from; --i)
        if (text[i] == u'\n' || text[i] == QChar::ParagraphSeparator) {
            from = i + 1;
            break;
        }
    for (int i = start + length; i < to; ++i)
        if (text[i] == u'\n' || text[i] == QChar::ParagraphSeparator) {
            to = i;
            break;
        }
    // Each piece is escaped separately, so a "<" in the text is displayed and only the marking
    // around the word acts as HTML.
    return text.mid(from, start - from).toHtmlEscaped() + "<b><font color=\"#c00000\">" +
           text.mid(start, length).toHtmlEscaped() + "</font></b>" +
           text.mid(start + length, to - start - length).toHtmlEscaped();
}

}  // namespace

std::unique_ptr<SpellCheckTarget> LineEditTarget(QLineEdit& edit)
{
    return std::make_unique<LineTarget>(edit);
}

std::unique_ptr<SpellCheckTarget> PlainTextTarget(QPlainTextEdit& edit)
{
    return std::make_unique<PlainTarget>(edit);
}

std::unique_ptr<SpellCheckTarget> HtmlTarget(HtmlControl& control, std::function<void()> beforeChange)
{
    return std::make_unique<HtmlControlTarget>(control, std::move(beforeChange));
}

// The checker and the target are kept by reference and must outlive the dialog. OnOptions and
// Words are set by the owner afterwards, so the code that uses them copes with their absence.
TSpellingDialog::TSpellingDialog(SpellChecker& checker, SpellCheckTarget& target, QWidget* parent)
    : QDialog(parent), edtNotInDictionary(new QTextEdit(this)), edtChangeTo(new QLineEdit(this)),
      lstSuggestions(new QListWidget(this)), btnIgnore(new QPushButton("&Ignore", this)),
      btnIgnoreAll(new QPushButton("I&gnore All", this)), btnChange(new QPushButton("&Change", this)),
      btnChangeAll(new QPushButton("C&hange All", this)), btnAdd(new QPushButton("&Add", this)),
      btnThesaurus(new QPushButton("&Thesaurus...", this)), btnOptions(new QPushButton("&Options...", this)),
      btnCancel(new QPushButton("Cancel", this)), m_checker(checker), m_target(target)
{
    setObjectName("dlgSpelling");
    setWindowTitle("Spelling");
    edtNotInDictionary->setObjectName("edtNotInDictionary");
    edtNotInDictionary->setReadOnly(true);
    edtNotInDictionary->setTabChangesFocus(true);
    edtNotInDictionary->setFocusPolicy(Qt::NoFocus);
    edtNotInDictionary->setFixedHeight(edtNotInDictionary->fontMetrics().lineSpacing() * 4 + 10);
    edtChangeTo->setObjectName("edtChangeTo");
    lstSuggestions->setObjectName("lstSuggestions");
    for (auto [button, name] : {std::pair{btnIgnore, "btnIgnore"},
                                {btnIgnoreAll, "btnIgnoreAll"},
                                {btnChange, "btnChange"},
                                {btnChangeAll, "btnChangeAll"},
                                {btnAdd, "btnAdd"},
                                {btnThesaurus, "btnThesaurus"},
                                {btnOptions, "btnOptions"},
                                {btnCancel, "btnCancel"}}) {
        button->setObjectName(name);
        // Buttons in a QDialog are auto-default, which would let whichever has the focus take
        // Enter. With that off, Enter presses Change from anywhere in the dialog.
        button->setAutoDefault(false);
    }
    btnChange->setDefault(true);

    auto* lblNotInDictionary = new QLabel("&Not in dictionary:", this);
    lblNotInDictionary->setObjectName("lblNotInDictionary");
    // The box above is read-only and takes no focus, so the label's shortcut leads to the edit
    // field instead.
    lblNotInDictionary->setBuddy(edtChangeTo);
    auto* lblChangeTo = new QLabel("Change &to:", this);
    lblChangeTo->setObjectName("lblChangeTo");
    lblChangeTo->setBuddy(edtChangeTo);
    auto* lblSuggestions = new QLabel("&Suggestions:", this);
    lblSuggestions->setObjectName("lblSuggestions");
    lblSuggestions->setBuddy(lstSuggestions);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblNotInDictionary, 0, 0, 1, 2);
    grid->addWidget(edtNotInDictionary, 1, 0, 1, 2);
    grid->addWidget(lblChangeTo, 2, 0);
    grid->addWidget(edtChangeTo, 2, 1);
    grid->addWidget(lblSuggestions, 3, 0, 1, 2);
    grid->addWidget(lstSuggestions, 4, 0, 1, 2);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {btnIgnore, btnIgnoreAll, btnChange, btnChangeAll, btnAdd})
        buttons->addWidget(button);
    buttons->addSpacing(8);
    buttons->addWidget(btnThesaurus);
    buttons->addWidget(btnOptions);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 1, 2, 4, 1);

    setTabOrder(edtChangeTo, lstSuggestions);
    setTabOrder(lstSuggestions, btnIgnore);
    QWidget* previous = btnIgnore;
    for (QWidget* next : {btnIgnoreAll, btnChange, btnChangeAll, btnAdd, btnThesaurus, btnOptions, btnCancel}) {
        setTabOrder(previous, next);
        previous = next;
    }

    connect(lstSuggestions, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        // Clearing the list can report a change with no current item, and the "(no suggestions)"
        // row is disabled; neither may overwrite the replacement text.
        if (lstSuggestions->currentItem() && (lstSuggestions->currentItem()->flags() & Qt::ItemIsEnabled))
            edtChangeTo->setText(text);
    });
    connect(lstSuggestions, &QListWidget::itemDoubleClicked, this, [this] { Change(false); });
    // Skips this occurrence only and resumes right behind it: a four-letter word at 8 continues at
    // 12. The same word further on is shown again.
    connect(btnIgnore, &QPushButton::clicked, this, [this] { Advance(m_start + int(m_word.size())); });
    connect(btnIgnoreAll, &QPushButton::clicked, this, [this] {
        // The checker has to know the word before the search resumes, or the next occurrence would
        // stop the walk again. The Add button follows the same order.
        m_checker.IgnoreAll(m_word);
        Advance(m_start + int(m_word.size()));
    });
    connect(btnChange, &QPushButton::clicked, this, [this] { Change(false); });
    connect(btnChangeAll, &QPushButton::clicked, this, [this] { Change(true); });
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        m_checker.AddWord(m_word);
        Advance(m_start + int(m_word.size()));
    });
    connect(btnThesaurus, &QPushButton::clicked, this, &TSpellingDialog::ShowThesaurus);
    connect(btnOptions, &QPushButton::clicked, this, &TSpellingDialog::ShowOptions);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 70, fontMetrics().lineSpacing() * 20)));
}

TSpellingDialog::~TSpellingDialog() = default;

bool TSpellingDialog::Run(int from)
{
    m_finished = false;
    // Searching before exec means that a text without misspellings returns true and never shows
    // the dialog. m_finished carries that result, since accept is called only on a visible dialog.
    Advance(from);
    if (m_finished)
        return true;
    return exec() == QDialog::Accepted;
}

void TSpellingDialog::Advance(int from)
{
    for (;;) {
        // Read anew on each pass, because a replacement in the pass before has changed the text
        // and shifted what follows.
        const QString text = m_target.Text();
        const WordSpan span = m_checker.NextMisspelling(text, from);
        // A span of length 0 means that no misspelt word is left.
        if (span.Length == 0) {
            m_finished = true;
            if (isVisible())
                accept();
            return;
        }
        m_start = span.Start;
        m_word = text.mid(span.Start, span.Length);
        // A word the user chose to change everywhere is replaced without asking; an empty answer
        // means there is no such choice, and the word is shown.
        const QString replacement = m_checker.ChangeAllReplacement(m_word);
        if (replacement.isEmpty()) {
            m_target.Select(m_start, int(m_word.size()));
            edtNotInDictionary->setHtml(ContextHtml(text, m_start, int(m_word.size())));
            ShowWord();
            return;
        }
        m_target.Replace(m_start, int(m_word.size()), replacement);
        // Continues behind the new text, by its length and not the old one's: "alot" at 10 changed
        // to "a lot" resumes at 15. The inserted text is not checked itself, so a replacement that
        // the checker does not know cannot make the loop run forever.
        from = m_start + int(replacement.size());
    }
}

void TSpellingDialog::ShowWord()
{
    lstSuggestions->clear();
    const QStringList suggestions = m_checker.Suggestions(m_word);
    if (suggestions.isEmpty()) {
        auto* none = new QListWidgetItem("(no suggestions)", lstSuggestions);
        none->setFlags(Qt::NoItemFlags);
        // With nothing to suggest, the field offers the word itself, which Change treats as
        // leaving it alone.
        edtChangeTo->setText(m_word);
    } else {
        lstSuggestions->addItems(suggestions);
        lstSuggestions->setCurrentRow(0);
        edtChangeTo->setText(suggestions.first());
    }
    // Checked for each word, as Words may be set or opened after the dialog was built.
    btnThesaurus->setEnabled(Words && Words->IsOpen());
    // With the whole field selected, typing replaces the suggestion at once.
    edtChangeTo->selectAll();
    edtChangeTo->setFocus();
}

void TSpellingDialog::Change(bool all)
{
    const QString replacement = edtChangeTo->text();
    // An unchanged word means the user accepts it: the document is not touched, and "Change All"
    // counts as "Ignore All".
    if (replacement == m_word) {
        if (all)
            m_checker.IgnoreAll(m_word);
        Advance(m_start + int(m_word.size()));
        return;
    }
    // Only the current occurrence is replaced here. "Change All" records the pair in the checker,
    // and Advance applies it as it meets later occurrences; those before this word stay as they
    // are.
    if (all)
        m_checker.ChangeAll(m_word, replacement);
    else
        m_checker.LearnChange(m_word, replacement);
    // Uses the position from the last search without checking it again, so nothing else may alter
    // the text while a word is on show.
    m_target.Replace(m_start, int(m_word.size()), replacement);
    Advance(m_start + int(replacement.size()));
}

void TSpellingDialog::ShowThesaurus()
{
    if (!Words)
        return;
    // Looks up what the user has typed, so a synonym can be sought for the corrected spelling; a
    // blank field falls back to the misspelt word.
    const QString word = edtChangeTo->text().trimmed().isEmpty() ? m_word : edtChangeTo->text().trimmed();
    TThesaurusDialog dialog(*Words, word, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.Replacement().isEmpty())
        edtChangeTo->setText(dialog.Replacement());
}

void TSpellingDialog::ShowOptions()
{
    if (OnOptions)
        OnOptions();
    // Starts at the word and not behind it, since the new options may accept it. The walk then
    // moves on, or closes the dialog if no misspelt word follows; if the word is still unknown,
    // its suggestions are built again and replace what was typed.
    Advance(m_start);
}
