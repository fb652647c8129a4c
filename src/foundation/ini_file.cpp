#include "foundation/ini_file.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <vector>

namespace {

/// A line of a section: a key and its value, or a comment, blank or other line kept as it was read.
struct Line {
    bool IsKey = false;
    QString Key;  ///< The key as written, or the whole line when it is no key.
    QString Value;
};

struct Section {
    QString Name;  ///< Empty for the lines before the first section header.
    std::vector<Line> Lines;
    QHash<QString, qsizetype> Keys;  ///< Folded key -> index into Lines; the first of equal keys wins.

    void Reindex()
    {
        Keys.clear();
        // Filled from the end, so that the first of two equal keys is the one that counts.
        for (qsizetype i = qsizetype(Lines.size()) - 1; i >= 0; --i)
            if (Lines[i].IsKey)
                Keys.insert(Lines[i].Key.toCaseFolded(), i);
    }

    const Line* Find(const QString& key) const
    {
        const auto it = Keys.constFind(key.toCaseFolded());
        return it == Keys.constEnd() ? nullptr : &Lines[*it];
    }
};

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString TrimBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && IsBlank(text[start]))
        ++start;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

/// A value or name cannot hold a line break: written as it stands, it would add lines (even sections) to the file.
QString OneLine(QString text)
{
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

}  // namespace

struct IniFile::Data {
    QString FileName;
    std::vector<Section> Sections;    ///< Sections[0] holds the lines before the first header and has no name.
    QHash<QString, qsizetype> Index;  ///< Folded section name -> index into Sections.
    bool Modified = false;

    Data() { Sections.emplace_back(); }

    void Reindex()
    {
        Index.clear();
        for (qsizetype i = 1; i < qsizetype(Sections.size()); ++i)
            Index.insert(Sections[i].Name.toCaseFolded(), i);
    }

    Section* Find(const QString& name)
    {
        const auto it = Index.constFind(name.toCaseFolded());
        return it == Index.constEnd() ? nullptr : &Sections[*it];
    }
    const Section* Find(const QString& name) const { return const_cast<Data*>(this)->Find(name); }

    Section& FindOrAdd(const QString& name)
    {
        if (Section* section = Find(name))
            return *section;
        // A blank line apart from the section before keeps the file readable.
        Section& last = Sections.back();
        const bool fileHasText = Sections.size() > 1 || !last.Lines.empty();
        if (fileHasText &&
            (last.Lines.empty() || last.Lines.back().IsKey || !last.Lines.back().Key.trimmed().isEmpty()))
            last.Lines.push_back({});
        Sections.push_back({.Name = name, .Lines = {}, .Keys = {}});
        Index.insert(name.toCaseFolded(), qsizetype(Sections.size()) - 1);
        return Sections.back();
    }
};

IniFile::IniFile() : d(std::make_unique<Data>()) {}

IniFile::IniFile(const QString& fileName) : d(std::make_unique<Data>())
{
    d->FileName = fileName;
    Reload();
}

IniFile::~IniFile() = default;
IniFile::IniFile(const IniFile& other) : d(std::make_unique<Data>(*other.d)) {}
IniFile& IniFile::operator=(const IniFile& other)
{
    if (this != &other)
        d = std::make_unique<Data>(*other.d);
    return *this;
}
IniFile::IniFile(IniFile&& other) noexcept : d(std::move(other.d))
{
    other.d = std::make_unique<Data>();
}
IniFile& IniFile::operator=(IniFile&& other) noexcept
{
    std::swap(d, other.d);
    return *this;
}

QString IniFile::FileName() const
{
    return d->FileName;
}

void IniFile::SetFileName(const QString& fileName)
{
    d->FileName = fileName;
}

bool IniFile::Reload()
{
    Clear();
    d->Modified = false;
    if (d->FileName.isEmpty())
        return true;
    QFile file(d->FileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    SetText(text);
    d->Modified = false;
    return true;
}

bool IniFile::UpdateFile() const
{
    if (d->FileName.isEmpty())
        return false;
    QSaveFile file(d->FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = ToText();
    if (file.write(text) != text.size() || !file.commit())
        return false;
    d->Modified = false;
    return true;
}

bool IniFile::Modified() const
{
    return d->Modified;
}

QByteArray IniFile::ToText() const
{
    QString text;
    for (const Section& section : d->Sections) {
        if (&section != &d->Sections.front())
            text += u'[' + OneLine(section.Name) + QStringLiteral("]\n");
        for (const Line& line : section.Lines) {
            if (line.IsKey)
                text += OneLine(line.Key) + u'=' + OneLine(line.Value);
            else
                text += line.Key;
            text += u'\n';
        }
    }
    return text.toUtf8();
}

void IniFile::SetText(QByteArrayView bytes)
{
    Clear();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const QString text = QString::fromUtf8(bytes);
    Section* section = &d->Sections.front();
    QStringView rest = text;
    while (!rest.isEmpty()) {
        qsizetype end = rest.indexOf(u'\n');
        QStringView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QStringView() : rest.sliced(end + 1);
        if (line.endsWith(u'\r'))
            line.chop(1);

        const QString trimmed = TrimBlanks(line);
        if (trimmed.startsWith(u'[') && trimmed.contains(u']')) {
            const QString name = TrimBlanks(QStringView(trimmed).sliced(1, trimmed.indexOf(u']') - 1));
            // A section that comes twice is one section: its later keys join the first.
            Section* existing = d->Find(name);
            if (!existing) {
                d->Sections.push_back({.Name = name, .Lines = {}, .Keys = {}});
                d->Index.insert(name.toCaseFolded(), qsizetype(d->Sections.size()) - 1);
                existing = &d->Sections.back();
            }
            section = existing;
            continue;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        const bool isComment = trimmed.startsWith(u';') || trimmed.startsWith(u'#');
        if (equals > 0 && !isComment && section != &d->Sections.front())
            section->Lines.push_back({.IsKey = true,
                                      .Key = TrimBlanks(trimmed.first(equals)),
                                      .Value = TrimBlanks(trimmed.sliced(equals + 1))});
        else
            section->Lines.push_back({.IsKey = false, .Key = line.toString(), .Value = {}});
    }
    for (Section& s : d->Sections)
        s.Reindex();
    d->Modified = true;
}

QString IniFile::ReadString(const QString& section, const QString& ident, const QString& fallback) const
{
    const Section* s = d->Find(section);
    const Line* line = s ? s->Find(ident) : nullptr;
    return line ? line->Value : fallback;
}

void IniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    Section& s = d->FindOrAdd(section);
    if (const auto it = s.Keys.constFind(ident.toCaseFolded()); it != s.Keys.constEnd()) {
        Line& line = s.Lines[*it];
        if (line.Value != value) {
            line.Value = value;
            d->Modified = true;
        }
        return;
    }
    // A new key goes after the last line with text, so that the blank line before the next section stays there.
    qsizetype at = qsizetype(s.Lines.size());
    while (at > 0 && !s.Lines[at - 1].IsKey && TrimBlanks(s.Lines[at - 1].Key).isEmpty())
        --at;
    s.Lines.insert(s.Lines.begin() + at, {.IsKey = true, .Key = ident, .Value = value});
    if (at == qsizetype(s.Lines.size()) - 1)
        s.Keys.insert(ident.toCaseFolded(), at);
    else
        s.Reindex();
    d->Modified = true;
}

bool IniFile::SectionExists(const QString& section) const
{
    return d->Find(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& ident) const
{
    const Section* s = d->Find(section);
    return s && s->Find(ident);
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    for (qsizetype i = 1; i < qsizetype(d->Sections.size()); ++i)
        names += d->Sections[i].Name;
    return names;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = d->Find(section))
        for (const Line& line : s->Lines)
            if (line.IsKey)
                keys += line.Key;
    return keys;
}

QStringList IniFile::ReadSectionValues(const QString& section) const
{
    QStringList values;
    if (const Section* s = d->Find(section))
        for (const Line& line : s->Lines)
            if (line.IsKey)
                values += line.Key + u'=' + line.Value;
    return values;
}

void IniFile::EraseSection(const QString& section)
{
    const auto it = d->Index.constFind(section.toCaseFolded());
    if (it == d->Index.constEnd())
        return;
    d->Sections.erase(d->Sections.begin() + *it);
    d->Reindex();
    d->Modified = true;
}

void IniFile::DeleteKey(const QString& section, const QString& ident)
{
    Section* s = d->Find(section);
    if (!s)
        return;
    const auto it = s->Keys.constFind(ident.toCaseFolded());
    if (it == s->Keys.constEnd())
        return;
    s->Lines.erase(s->Lines.begin() + *it);
    s->Reindex();
    d->Modified = true;
}

void IniFile::Clear()
{
    const bool hadText = d->Sections.size() > 1 || !d->Sections.front().Lines.empty();
    d->Sections.clear();
    d->Sections.emplace_back();
    d->Index.clear();
    if (hadText)
        d->Modified = true;
}
