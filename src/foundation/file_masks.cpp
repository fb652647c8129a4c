#include "foundation/file_masks.h"

#include <QFileInfo>

QStringList SplitFileMasks(const QString& text)
{
    QStringList masks;
    for (const QString& part : text.split(';'))
        if (const QString mask = part.trimmed(); !mask.isEmpty())
            masks.append(mask);
    if (masks.isEmpty())
        masks.append("*.*");
    return masks;
}

bool MatchesWildcards(QStringView name, QStringView mask)
{
    // A "*" takes as few characters as it can, and one more each time the rest fails to match, so that "*.txt" also
    // matches "notes.txt.txt".
    const auto same = [](QChar a, QChar b) { return a == b || a.toCaseFolded() == b.toCaseFolded(); };
    qsizetype n = 0, m = 0, star = -1, starAt = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] != u'*' && (mask[m] == u'?' || same(mask[m], name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == u'*') {
            star = m++;
            starAt = n;
        } else if (star >= 0) {
            m = star + 1;
            n = ++starAt;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

bool MatchesFileMask(const QString& name, const QString& mask)
{
    if (mask == "*")
        return true;
    if (mask == "*.*")
        return name.contains('.');
    return MatchesWildcards(name, mask);
}

bool MatchesFileMasks(const QString& name, const QStringList& masks)
{
    if (masks.isEmpty())
        return true;
    for (const QString& mask : masks)
        if (MatchesFileMask(name, mask))
            return true;
    return false;
}

QString NearestExistingFolder(const QString& path)
{
    if (!path.startsWith('/'))
        return {};
    QString folder = path;
    while (folder.size() > 1 && !QFileInfo(folder).isDir()) {
        QString cut = folder;
        if (cut.endsWith('/'))
            cut.chop(1);
        folder = cut.left(cut.lastIndexOf('/') + 1);
    }
    if (!QFileInfo(folder).isDir())
        return {};
    return folder.endsWith('/') ? folder : folder + '/';
}
