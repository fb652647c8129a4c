#include "mailstore/eudora_nicknames.h"

#include "foundation/files.h"
#include "foundation/text.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr char16_t kAddressLineBreak = u'\x03';

struct NicknameLine {
    QString Keyword;  ///< In capitals.
    QString Name;
    QString Value;

    /// Only a line with a name and a value is an alias or a note.
    bool IsEntry() const { return !Name.isEmpty() && !Value.isEmpty(); }
};

NicknameLine ParseLine(QStringView line)
{
    NicknameLine parsed;
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0)
        return {line.toString().toUpper(), {}, {}};
    parsed.Keyword = line.first(blank).toString().toUpper();
    QStringView rest = line.sliced(blank + 1);
    if (rest.startsWith(u'"')) {
        const qsizetype close = rest.indexOf(u'"', 1);
        if (close < 0)
            return parsed;
        parsed.Name = rest.sliced(1, close - 1).toString();
        rest = rest.sliced(close + 1);
    } else {
        const qsizetype end = rest.indexOf(u' ');
        parsed.Name = (end < 0 ? rest : rest.first(end)).toString();
        rest = end < 0 ? QStringView() : rest.sliced(end + 1);
    }
    parsed.Value = rest.trimmed().toString();
    return parsed;
}

/// The "<field:value>" pairs of a note into the details; gives the note's full name.
QString ReadNoteFields(QStringView note, const QString& nickname, TQVNAddress& details)
{
    QString name;
    QString first;
    QString last;
    const struct {
        const char16_t* field;
        QString* target;
    } fields[] = {{u"name", &name},
                  {u"first", &first},
                  {u"last", &last},
                  {u"company", &details.Company},
                  {u"address", &details.Address},
                  {u"city", &details.City},
                  {u"state", &details.State},
                  {u"zip", &details.ZIP},
                  {u"country", &details.Country},
                  {u"phone", &details.Phone},
                  {u"fax", &details.Fax},
                  {u"mobile", &details.Mobile},
                  {u"title", &details.Title}};
    for (qsizetype at = note.indexOf(u'<'); at >= 0; at = note.indexOf(u'<', at + 1)) {
        const qsizetype close = note.indexOf(u'>', at);
        if (close < 0)
            break;
        // In "<a<city:Leeds>" the field is the one that the last "<" opens.
        QStringView pair = note.sliced(at + 1, close - at - 1);
        pair = pair.sliced(pair.lastIndexOf(u'<') + 1);
        at = close;
        const qsizetype colon = pair.indexOf(u':');
        if (colon < 0)
            continue;
        for (const auto& [field, target] : fields)
            if (SameText(pair.first(colon), field))
                *target = pair.sliced(colon + 1).toString();
    }
    details.Address.replace(kAddressLineBreak, QStringLiteral("\r\n"));
    details.FirstName = first;
    details.LastName = last;
    if (!name.isEmpty())
        return name;
    const QString joined = (first + ' ' + last).trimmed();
    return joined.isEmpty() ? nickname : joined;
}

/// The file in the folder whose name is the given one in any case; the given name when there is none.
QString FindInAnyCase(const QString& folder, const QString& name, QDir::Filters filters)
{
    const QStringList entries = QDir(folder).entryList({name}, filters | QDir::Hidden, QDir::Name);
    return folder + '/' + (entries.isEmpty() ? name : entries.first());
}

}  // namespace

QList<EudoraNickname> ReadEudoraNicknameText(const QString& text, const QString& group)
{
    QList<EudoraNickname> nicknames;
    const QStringList lines = QString(text).replace("\r\n", "\n").split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const NicknameLine line = ParseLine(lines[i]);
        if (line.Keyword != u"ALIAS" || !line.IsEntry())
            continue;
        EudoraNickname nickname{.Nickname = line.Name, .Addresses = line.Value, .FullName = line.Name, .Group = group};
        if (i + 1 < lines.size()) {
            const NicknameLine next = ParseLine(lines[i + 1]);
            if (next.IsEntry() && next.Name == line.Name)
                nickname.FullName = ReadNoteFields(next.Value, line.Name, nickname.Details);
        }
        nicknames.append(nickname);
    }
    return nicknames;
}

QList<EudoraNickname> ReadEudoraNicknameFile(const EudoraNicknameFile& file)
{
    return ReadEudoraNicknameText(LoadFileText(file.Path), file.Group);
}

QList<EudoraNicknameFile> EudoraNicknameFiles(const QString& dataFolder)
{
    const QString folder = RemoveSlash(dataFolder);
    const QString main = FindInAnyCase(folder, "NNdbase.txt", QDir::Files);
    if (!QFileInfo(main).isFile())
        return {};
    QList<EudoraNicknameFile> files{{main, {}}};
    const QString groups = FindInAnyCase(folder, "Nickname", QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : QDir(groups).entryInfoList({"*.txt"}, QDir::Files | QDir::Hidden, QDir::Name))
        files.append({info.filePath(), info.completeBaseName()});
    return files;
}
