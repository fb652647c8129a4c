/*
 * Produces the values of random-number and file tokens during personalization. Tokens without "?"
 * take their number from one shared value, which ResetRandomFieldValue renews and
 * GetRandomFieldValue draws itself if there is none yet.
 */
#include "compose/computed_tokens.h"

#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/html_text.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/program_state.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

/// The program's shared random value; below 100 while none was drawn.
struct RandomFieldValue {
    qint64 Value = 0;
};

qint64 Draw()
{
    return DrawRandomFieldValue(*QRandomGenerator::global());
}

QString TokenArgument(const QString& token, qsizetype prefixLength)
{
    // Cuts off the prefix and then the closing "%" with any blanks around the argument.
    return TrimAll(TrimCharsBoth(token.mid(prefixLength), u" %"), true);
}

}  // namespace

bool IsRandomToken(const QString& token)
{
    return token.startsWith(u"%Random:", Qt::CaseInsensitive);
}

void ResetRandomFieldValue()
{
    Instance<RandomFieldValue>().Value = Draw();
}

qint64 DrawRandomFieldValue(QRandomGenerator& generator)
{
    // The 100 added keeps every draw at 100 or more, so a drawn value is never mistaken for the
    // undrawn state.
    return qint64(generator.bounded(0x3FFFFFFF)) + 100;
}

QString GetRandomFieldValue(const QString& token)
{
    RandomFieldValue& shared = Instance<RandomFieldValue>();
    // A "?" token leaves the shared value undrawn, since it does not use it. The 8 is the length
    // of "%Random:".
    if (shared.Value < 100 && !TrimCharsBoth(token.mid(8), u" %").startsWith(u'?'))
        shared.Value = Draw();
    return RandomFieldValueFrom(token, shared.Value, *QRandomGenerator::global());
}

QString RandomFieldValueFrom(const QString& token, qint64 shared, QRandomGenerator& generator)
{
    QString text = TrimCharsBoth(token.mid(8), u" %");
    qint64 random = shared;
    if (text.startsWith(u'?')) {
        text.remove(0, 1);
        random = DrawRandomFieldValue(generator);
    }
    bool isNumber = false;
    const qint64 n = text.toLongLong(&isNumber);
    if (!isNumber || n == 0)
        return {};
    // The remainder runs from 0 to n - 1 for a positive n, and the 1 added shifts it to 1 to n.
    // With n 6 and a value of 100, 106 % 6 is 4, which gives 5.
    return QString::number((n + random) % n + 1);
}

bool IsReadFromFileToken(const QString& token)
{
    return token.startsWith(u"%Read_From_File:", Qt::CaseInsensitive);
}

QString ReadFromFileFieldValue(const QString& token, bool isHtml)
{
    const QString path = TokenArgument(token, 16);
    QString text;
    try {
        text = LoadFileText(path);
    } catch (const EError&) {
        return {};
    }
    const QString extension = QFileInfo(path).suffix().toLower();
    // The suffix was lower-cased, so "A.HTM" passes unchanged, while "a.txt" is converted for an
    // HTML message.
    if (isHtml && extension != u"htm" && extension != u"html")
        return TextToHtml(text);
    return text;
}

std::optional<QString> PromptForPersonalizationFile()
{
    // clang-format off
    const QString filter = "Text and HTML Files (*.txt, *.html)|*.txt;*.html;*.htm|Text Files (*.txt)|*.txt|HTML Files (*.html, *.htm)|*.htm;*.html|All Files (*.*)|*.*";
    // clang-format on
    const QString file = PromptForOpenFile({.Title = "Select a File", .Filter = filter});
    if (file.isEmpty())
        return std::nullopt;
    return file;
}
