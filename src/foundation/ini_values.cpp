#include "foundation/ini_values.h"

#include "foundation/text.h"

#include <cmath>
#include <limits>

namespace {

const QString kEndSign = QStringLiteral("E~N~D");
const QString kLineEndSign = QStringLiteral("/!/");
const QString kLineBreakSign = QStringLiteral("/-/");
// Far more chunks than any message has; it only bounds the loop over a damaged file.
constexpr int kMaxChunks = 50000;
constexpr qsizetype kLongChunk = 1000;
constexpr qsizetype kMultiLineChunk = 600;

/// Blanks at either end of a chunk would be lost when the file is read: the tildes keep them.
QString WrapTilde(const QString& text)
{
    return text.isEmpty() ? text : u'~' + text + u'~';
}

QString UnwrapTilde(QString text)
{
    if (text.startsWith(u'~'))
        text.remove(0, 1);
    if (text.endsWith(u'~'))
        text.chop(1);
    return text;
}

QString ChunkKey(const QString& name, int number)
{
    return number == 1 ? name : name + u'_' + QString::number(number);
}

/// At most size characters from the start of text, one fewer when the cut would part the two halves of a character.
qsizetype ChunkLength(QStringView text, qsizetype size)
{
    if (text.size() <= size)
        return text.size();
    return text[size - 1].isHighSurrogate() && text[size].isLowSurrogate() ? size - 1 : size;
}

/// The chunks of an earlier, longer value would otherwise stay in the file for ever.
void DeleteChunksFrom(IniFile& ini, const QString& section, const QString& name, int number)
{
    for (; number <= kMaxChunks && ini.ValueExists(section, ChunkKey(name, number)); ++number)
        ini.DeleteKey(section, ChunkKey(name, number));
}

bool ReadInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

}  // namespace

bool IniReadBool(const IniFile& ini, const QString& section, const QString& ident, bool fallback)
{
    return TextToBoolDef(ini.ReadString(section, ident), fallback);
}

QColor IniReadColor(const IniFile& ini, const QString& section, const QString& ident, QColor fallback)
{
    return TextToColorDef(ini.ReadString(section, ident), fallback);
}

DateTime IniReadDateTime(const IniFile& ini, const QString& section, const QString& ident, DateTime fallback)
{
    return FileTextToDateTime(ini.ReadString(section, ident), fallback);
}

int IniReadInt(const IniFile& ini, const QString& section, const QString& ident, int fallback)
{
    int value = 0;
    return ReadInt(ini.ReadString(section, ident), value) ? value : fallback;
}

double IniReadFloat(const IniFile& ini, const QString& section, const QString& ident, double fallback)
{
    const QString text = ini.ReadString(section, ident);
    const double value = FileTextToFloat(text, std::numeric_limits<double>::quiet_NaN());
    // A value typed in by hand may follow the locale.
    return std::isnan(value) ? TextToFloatDef(text, fallback) : value;
}

QString IniReadStringDef(const IniFile& ini, const QString& section, const QString& ident, const QString& fallback)
{
    const QString value = ini.ReadString(section, ident);
    return value.isEmpty() ? fallback : value;
}

void IniWriteBool(IniFile& ini, const QString& section, const QString& ident, bool value)
{
    ini.WriteString(section, ident, BoolToText(value));
}

void IniWriteColor(IniFile& ini, const QString& section, const QString& ident, QColor value)
{
    ini.WriteString(section, ident, ColorToText(value));
}

void IniWriteDateTime(IniFile& ini, const QString& section, const QString& ident, DateTime value)
{
    ini.WriteString(section, ident, DateTimeToFileText(value));
}

void IniWriteInt(IniFile& ini, const QString& section, const QString& ident, int value)
{
    ini.WriteString(section, ident, QString::number(value));
}

void IniWriteTrimmedString(IniFile& ini, const QString& section, const QString& ident, const QString& value)
{
    ini.WriteString(section, ident, TrimAll(value));
}

void IniWriteLongText(IniFile& ini, const QString& section, const QString& name, const QString& value)
{
    int number = 0;
    QStringView rest = value;
    while (!rest.isEmpty()) {
        const qsizetype length = ChunkLength(rest, kLongChunk);
        ini.WriteString(section, ChunkKey(name, ++number), WrapTilde(rest.first(length).toString()));
        rest = rest.sliced(length);
    }
    ini.WriteString(section, ChunkKey(name, ++number), kEndSign);
    DeleteChunksFrom(ini, section, name, number + 1);
}

QString IniReadLongText(const IniFile& ini, const QString& section, const QString& name)
{
    QString value;
    for (int number = 1; number <= kMaxChunks; ++number) {
        const QString stored = ini.ReadString(section, ChunkKey(name, number));
        // The end sign is never wrapped, so a chunk whose text is "E~N~D" is no end.
        if (stored == kEndSign)
            break;
        const QString chunk = UnwrapTilde(stored);
        if (chunk.isEmpty())
            break;
        value += chunk;
    }
    return value;
}

void IniWriteMultiLineText(IniFile& ini, const QString& section, const QString& name, const QString& value)
{
    const QString encoded = ReplaceAllText(value, u"\r\n", kLineBreakSign);
    int number = 0;
    if (encoded.isEmpty()) {
        ini.WriteString(section, ChunkKey(name, ++number), QString());
    } else {
        QStringView rest = encoded;
        bool ended = false;
        while (!rest.isEmpty()) {
            qsizetype length = ChunkLength(rest, kMultiLineChunk);
            // A chunk that ended as the end sign does would end the reading there: it is cut one shorter.
            if (length < rest.size() && rest.first(length).endsWith(kLineEndSign))
                --length;
            QString chunk = rest.first(length).toString();
            rest = rest.sliced(length);
            if (rest.isEmpty() && chunk.size() < kMultiLineChunk) {
                chunk += kLineEndSign;
                ended = true;
            }
            ini.WriteString(section, ChunkKey(name, ++number), WrapTilde(chunk));
        }
        // A text of whole chunks has no short last chunk to carry the end sign: it gets a key of its own, which reads
        // as an empty chunk. Without it a reader would go on into the keys of an earlier, longer value, or take a
        // "/!/" at the end of the text for the end sign.
        if (!ended)
            ini.WriteString(section, ChunkKey(name, ++number), WrapTilde(kLineEndSign));
    }
    DeleteChunksFrom(ini, section, name, number + 1);
}

QString IniReadMultiLineText(const IniFile& ini, const QString& section, const QString& name)
{
    QString encoded;
    for (int number = 1; number <= kMaxChunks; ++number) {
        const QString stored = ini.ReadString(section, ChunkKey(name, number));
        if (stored == kEndSign)
            break;
        QString chunk = UnwrapTilde(stored);
        const bool last = chunk.size() >= kLineEndSign.size() && chunk.endsWith(kLineEndSign, Qt::CaseInsensitive);
        if (last)
            chunk.chop(kLineEndSign.size());
        if (chunk.isEmpty())
            break;
        encoded += chunk;
        if (last)
            break;
    }
    return ReplaceAllText(encoded, kLineBreakSign, u"\r\n");
}

QString IniReadString(const QString& fileName, const QString& section, const QString& ident, const QString& fallback)
{
    IniFile ini;
    ini.SetFileName(fileName);
    if (!ini.Reload())
        return fallback;
    return ini.ReadString(section, ident, fallback);
}

int IniFileReadInt(const QString& fileName, const QString& section, const QString& ident, int fallback)
{
    int value = 0;
    return ReadInt(IniReadString(fileName, section, ident, QString()), value) ? value : fallback;
}

bool IniFileReadBool(const QString& fileName, const QString& section, const QString& ident, bool fallback)
{
    return TextToBoolDef(IniReadString(fileName, section, ident, QString()), fallback);
}

void IniWriteString(const QString& fileName, const QString& section, const QString& ident, const QString& value)
{
    IniFile ini;
    ini.SetFileName(fileName);
    // A file that cannot be read is left alone: saving the one value would throw away all the others.
    if (!ini.Reload())
        return;
    ini.WriteString(section, ident, value);
    if (ini.Modified())
        ini.UpdateFile();
}

void IniFileWriteInt(const QString& fileName, const QString& section, const QString& ident, int value)
{
    IniWriteString(fileName, section, ident, QString::number(value));
}

void IniFileWriteBool(const QString& fileName, const QString& section, const QString& ident, bool value)
{
    IniWriteString(fileName, section, ident, BoolToText(value));
}

QStringList IniReadStrings(const IniFile& ini, const QString& section, bool asNameValue, bool includeEmpty)
{
    QStringList list;
    for (const QString& key : ini.ReadSection(section)) {
        const QString value = ini.ReadString(section, key);
        if (value.isEmpty() && !includeEmpty)
            continue;
        list += asNameValue ? key + u'=' + value : value;
    }
    return list;
}

bool IniFileReadStrings(QStringList& list, const QString& fileName, const QString& section)
{
    list.clear();
    IniFile ini;
    ini.SetFileName(fileName);
    if (!ini.Reload())
        return false;
    list = IniReadStrings(ini, section, false, false);
    return true;
}

void IniWriteStrings(const QStringList* list, IniFile& ini, const QString& section, const QString& itemPrefix,
                     bool asNameValue)
{
    // Emptied key by key rather than erased, so that the section keeps its place in the file.
    for (const QString& key : ini.ReadSection(section))
        ini.DeleteKey(section, key);
    if (!list)
        return;
    int position = 0;
    for (const QString& item : *list) {
        ++position;
        if (!asNameValue) {
            ini.WriteString(section, itemPrefix + u'_' + QString::number(position), item);
            continue;
        }
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0)
            ini.WriteString(section, item, QString());
        else
            ini.WriteString(section, item.first(equals), item.sliced(equals + 1));
    }
}

bool IniReadSectionNames(QStringList& list, const QString& fileName)
{
    list.clear();
    IniFile ini;
    ini.SetFileName(fileName);
    if (!ini.Reload())
        return false;
    list = ini.ReadSections();
    return true;
}

QString IniSafeName(QStringView text)
{
    static constexpr QStringView kTrimmed = u"\r\n /[]";
    QString name = TrimCharsBoth(text, kTrimmed);
    for (QChar& c : name)
        if (c == u'\r' || c == u'\n' || c == u'/' || c == u'[' || c == u']')
            c = u'_';
    return name;
}
