/*
 * Cuts the dialect's text into tokens for the parser, and holds two helpers: one raises syntax
 * errors with a line and column, the other maps field types to value types. Tokenize makes a
 * single pass, dropping white space and comments, and each token keeps its place in the source so
 * that later errors can point at it. Text that fits no token raises a SyntaxError, so no partial
 * list is returned.
 */
#include "store/dialect_syntax.h"
#include "store/store_error.h"

namespace dialect {

void ThrowSyntaxError(const QString& text, int position, const QString& what)
{
    int line = 1;
    int column = 1;
    for (int i = 0; i < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if (text[i] != '\r') {
            ++column;
        }
    }
    throw EDatabaseError(EngineError::SyntaxError,
                         QString("Syntax error at line %1, column %2: %3").arg(line).arg(column).arg(what));
}

ValueType ValueTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: return ValueType::Text;
    case FieldType::AutoInc:
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer: return ValueType::Integer;
    case FieldType::Boolean: return ValueType::Boolean;
    case FieldType::Float: return ValueType::Float;
    case FieldType::Date: return ValueType::Date;
    case FieldType::DateTime: return ValueType::DateTime;
    case FieldType::Blob: return ValueType::Blob;
    }
    // Reached only for a value outside the enumeration, as each case above returns.
    return ValueType::Unknown;
}

namespace {

bool IsWordStart(QChar c)
{
    return c.isLetter() || c == '_';
}

bool IsWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == '_';
}

/// Reads a text in quotes, where a doubled quote stands for one. Gives the position after the closing quote.
int ReadQuoted(const QString& text, int start, QChar quote, QString& content)
{
    for (int i = start + 1; i < text.size(); ++i) {
        if (text[i] != quote) {
            content += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == quote) {
            // The second quote of a pair is skipped, or it would end the text: 'it''s' gives it's
            // and returns 7, the position after the last quote.
            content += quote;
            ++i;
        } else {
            return i + 1;
        }
    }
    // The error names the opening quote, not the end of the text where the search stopped.
    ThrowSyntaxError(text, start,
                     quote == '\'' ? "the text begun here has no closing quote"
                                   : "the name begun here has no closing quote");
}

}  // namespace

QList<Token> Tokenize(const QString& text)
{
    QList<Token> tokens;
    int i = 0;
    const int size = static_cast<int>(text.size());
    while (i < size) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Comments are tested before symbols, since "-" and "/" are also symbols by themselves.
        if (c == '-' && i + 1 < size && text[i + 1] == '-') {
            while (i < size && text[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < size && text[i + 1] == '*') {
            const int close = static_cast<int>(text.indexOf("*/", i + 2));
            if (close < 0)
                ThrowSyntaxError(text, i, "the comment begun here has no end");
            i = close + 2;
            continue;
        }
        Token token;
        token.Position = i;
        if (c == '\'' || c == '"') {
            token.Kind = c == '\'' ? TokenKind::String : TokenKind::QuotedName;
            i = ReadQuoted(text, i, c, token.Text);
        } else if (c.isDigit() || (c == '.' && i + 1 < size && text[i + 1].isDigit())) {
            int j = i;
            while (j < size && text[j].isDigit())
                ++j;
            bool isFloat = false;
            // A dot before a letter or underscore is left alone: "1.5" and "1." are floats, but
            // "1.x" stops after the 1.
            if (j < size && text[j] == '.' && !(j + 1 < size && IsWordStart(text[j + 1]))) {
                isFloat = true;
                ++j;
                while (j < size && text[j].isDigit())
                    ++j;
            }
            if (j < size && (text[j] == 'e' || text[j] == 'E')) {
                // k looks ahead while j stays on the "e", and the exponent is taken only if a
                // digit follows: "1e-3" is one float, while "1e+" falls to the check below and is
                // refused.
                int k = j + 1;
                if (k < size && (text[k] == '+' || text[k] == '-'))
                    ++k;
                if (k < size && text[k].isDigit()) {
                    isFloat = true;
                    j = k;
                    while (j < size && text[j].isDigit())
                        ++j;
                }
            }
            if (j < size && IsWordStart(text[j]))
                ThrowSyntaxError(text, i, "a number may not run into a name");
            token.Kind = isFloat ? TokenKind::Float : TokenKind::Integer;
            token.Text = text.mid(i, j - i);
            i = j;
        } else if (IsWordStart(c)) {
            int j = i;
            while (j < size && IsWordPart(text[j]))
                ++j;
            token.Kind = TokenKind::Word;
            token.Text = text.mid(i, j - i);
            i = j;
        } else if (c == '?') {
            token.Kind = TokenKind::Parameter;
            token.Text = "?";
            ++i;
        } else if (c == ':' && i + 1 < size && IsWordStart(text[i + 1])) {
            // The colon stays in the token's text, which tells a named parameter from a "?".
            int j = i + 1;
            while (j < size && IsWordPart(text[j]))
                ++j;
            token.Kind = TokenKind::Parameter;
            token.Text = text.mid(i, j - i);
            i = j;
        } else {
            static constexpr const char* kTwoCharacters[] = {"<>", "<=", ">=", "!=", "||"};
            token.Kind = TokenKind::Symbol;
            // Pairs are tried first, or "<=" would be read as "<" and "=".
            for (const char* symbol : kTwoCharacters)
                if (text.mid(i, 2) == QLatin1String(symbol))
                    token.Text = symbol;
            if (token.Text.isEmpty()) {
                if (!QString("(),.;=<>+-*/").contains(c))
                    ThrowSyntaxError(text, i, QString("the character '%1' has no meaning here").arg(c));
                token.Text = c;
            }
            // Both spellings of "not equal" become one for the parser. They are equally long, so
            // the step below still moves past the right number of characters.
            if (token.Text == "!=")
                token.Text = "<>";
            i += static_cast<int>(token.Text.size());
        }
        // Length is measured in the source, quotes included: 'it''s' has Length 7 but a Text of 4
        // characters.
        token.Length = i - token.Position;
        tokens.append(token);
    }
    // The End token sits just past the last character and is added even for an empty text, so the
    // list is never empty.
    Token end;
    end.Position = size;
    tokens.append(end);
    return tokens;
}

}  // namespace dialect
