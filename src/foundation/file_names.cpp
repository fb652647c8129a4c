/*
 * Takes file names apart at the last slash and the last full stop, compares extensions and masks,
 * and builds cleaned or stamped names. FileExtension decides what counts as an extension, and the
 * functions that strip, compare or stamp names build on it. Most of this is plain text work, but
 * FullPathName reads the current folder, and stamped and temporary names go through
 * UniqueFileName, which asks the disk.
 */
#include "foundation/file_names.h"

#include "foundation/file_masks.h"
#include "foundation/files.h"
#include "foundation/prompts.h"

#include <QDir>
#include <QRegularExpression>

namespace {

constexpr QStringView kBadChars = u"\\/:*?\"<>|";

char16_t UpperAZ(char16_t c)
{
    // Folds plain a to z alone, so the result does not depend on the locale and has one character
    // for each one read; UpperAZText relies on that when it fills a text of the same size.
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

QString UpperAZText(QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        result[i] = QChar(UpperAZ(text[i].unicode()));
    return result;
}

QString NamePart(const QString& fileName)
{
    return fileName.sliced(fileName.lastIndexOf('/') + 1);
}

}  // namespace

QString FileExtension(const QString& fileName)
{
    const QString name = NamePart(fileName);
    const qsizetype dot = name.lastIndexOf('.');
    // A full stop at 0 belongs to the name: ".profile" has no extension, "archive.tar.gz" has
    // ".gz", and "notes." has ".".
    return dot > 0 ? name.sliced(dot) : QString();
}

QString FileNameNoExt(const QString& fileName)
{
    const QString name = NamePart(fileName);
    return name.first(name.size() - FileExtension(name).size());
}

QString FullPathName(const QString& fileName)
{
    if (fileName.isEmpty())
        return fileName;
    const QString full = QDir::cleanPath(QDir::current().absoluteFilePath(fileName));
    // cleanPath drops the end slash, so it is put back; the root already ends in one.
    return fileName.endsWith('/') && !full.endsWith('/') ? full + '/' : full;
}

bool HasExtension(const QString& fileName, QStringView ext)
{
    if (ext.startsWith(u'*'))
        ext = ext.sliced(1);
    return UpperAZText(FileExtension(fileName)) == UpperAZText(ext);
}

bool FileMatchesExtList(const QString& fileName, QStringView extList)
{
    QString list = UpperAZText(extList);
    list.replace(',', ';');
    if (list == u"*.*" || list == u"*.*;")
        return true;
    list += ';';
    QString ext = UpperAZText(FileExtension(fileName));
    if (ext.size() <= 1)
        ext = ".NOTHING";
    // Whole entries only: ".HTM;" must not be found inside ".XHTM;".
    const QString entry = ext + ';';
    // An entry counts only at the start of the list or after ";" or "*". With "*.TAR.GZ", ".GZ;"
    // is found behind an "R" and passed over, and the search goes on one place further.
    for (qsizetype at = list.indexOf(entry); at >= 0; at = list.indexOf(entry, at + 1))
        if (at == 0 || list[at - 1] == u';' || list[at - 1] == u'*')
            return true;
    return false;
}

bool IsHtmlFileName(const QString& fileName, bool alsoXmlMht)
{
    return FileMatchesExtList(fileName, alsoXmlMht ? u"*.HTM;*.HTML;*.XML;*.MHT;" : u"*.HTM;*.HTML;");
}

bool MatchesFileMask(QStringView name, QStringView mask)
{
    if (mask.isEmpty() || mask == u"*" || mask == u"*.*")
        return true;
    return MatchesWildcards(name, mask);
}

bool HasBadFileNameChars(const QString& name, bool showMessage)
{
    const bool bad = std::any_of(name.begin(), name.end(), [](QChar c) { return kBadChars.contains(c); });
    if (bad && showMessage) {
        QStringList chars;
        for (const QChar c : kBadChars)
            chars.append(c);
        ShowInformation("A filename cannot contain any of the following characters:\n" + chars.join(' '));
    }
    return bad;
}

QString CleanFileName(const QString& name, bool alsoApostrophe, int maxLength)
{
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name)
        if (!kBadChars.contains(c) && !(alsoApostrophe && c == u'\''))
            clean.append(c);
    if (maxLength > 0 && clean.size() > maxLength)
        clean.truncate(maxLength);
    return clean;
}

QString DateTimeStampedFileName(const QString& fileName, const QString& separator, DateTime moment)
{
    const QString ext = FileExtension(fileName);
    const QString base = fileName.first(fileName.size() - ext.size());
    const QDateTime at = moment.ToQDateTime();
    const QString stamped = base + separator + at.toString(u"yyyy-MM-dd") + separator + at.toString(u"HH-mm-ss") + ext;
    // A second file in the same second gets a number: with "_", "name_2025-03-12_10-30-00_2.ext".
    return UniqueFileName(stamped, separator, 0);
}

QString TempCopyName(const QString& fileName)
{
    return UniqueFileName(TempFolder() + NamePart(fileName), "_", 0);
}
