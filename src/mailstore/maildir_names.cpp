#include "mailstore/maildir_names.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSysInfo>

#include <algorithm>

namespace {

constexpr qsizetype kMaxEntryIDLength = 120;

qsizetype InfoStart(const QString& fileName)
{
    return fileName.indexOf(u':');
}

bool IsPlainEntryIDChar(QChar c, bool folder)
{
    if (c == u'~' || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
        return false;
    // A message's part comes from a file name that another program chose: only what such names usually hold.
    return folder || (c.unicode() > 32 && c.unicode() < 127);
}

QString PlainOrHashed(const QString& prefix, const QString& text, bool folder)
{
    const bool plain =
        !text.isEmpty() && prefix.size() + text.size() <= kMaxEntryIDLength &&
        std::all_of(text.begin(), text.end(), [folder](QChar c) { return IsPlainEntryIDChar(c, folder); });
    if (plain)
        return prefix + text;
    return prefix.left(1) + "H" +
           QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

}  // namespace

QString MaildirUniquePart(const QString& fileName)
{
    qsizetype end = fileName.size();
    for (qsizetype i = 0; i < fileName.size(); ++i)
        if (fileName[i] == u',' || fileName[i] == u':') {
            end = i;
            break;
        }
    return fileName.left(end);
}

QString MaildirFlags(const QString& fileName)
{
    const qsizetype info = InfoStart(fileName);
    if (info < 0 || !fileName.mid(info + 1).startsWith(u"2,"))
        return {};
    return fileName.mid(info + 3);
}

QString WithMaildirFlags(const QString& fileName, const QString& flags)
{
    const qsizetype info = InfoStart(fileName);
    QString sorted = flags;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return (info < 0 ? fileName : fileName.left(info)) + ":2," + sorted;
}

QString WithoutFolderUid(const QString& fileName)
{
    const qsizetype info = InfoStart(fileName);
    const QString base = info < 0 ? fileName : fileName.left(info);
    const QString rest = info < 0 ? QString() : fileName.mid(info);
    QStringList fields = base.split(u',');
    for (qsizetype i = fields.size() - 1; i >= 1; --i)
        if (fields[i].startsWith(u"U="))
            fields.removeAt(i);
    return fields.join(u',') + rest;
}

QString MessageEntryID(const QString& fileName)
{
    return PlainOrHashed(QStringLiteral("M"), MaildirUniquePart(fileName), false);
}

QString FolderEntryID(const QStringList& names)
{
    return PlainOrHashed(QStringLiteral("FS/"), names.join(u'/'), true);
}

QString NewMaildirFileName(qint64 counter)
{
    // The characters that would end the unique part, or the name, are written as the standard asks.
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    host.replace(u'/', QStringLiteral("\\057")).replace(u':', QStringLiteral("\\072"));
    host.replace(u',', QStringLiteral("\\054"));
    // The seconds and the microseconds come from one reading of the clock: read apart, a name made just after a full
    // second could sort before one made just before it.
    const qint64 msecs = Now().ToQDateTime().toMSecsSinceEpoch();
    // Each store counts for itself, and two stores of one process can name a file in the same millisecond: the
    // random part keeps their names apart, where a clash would leave a delivered message unfiled.
    return QStringLiteral("%1.M%2P%3Q%4R%5.%6")
        .arg(msecs / 1000)
        .arg(msecs % 1000 * 1000)
        .arg(QCoreApplication::applicationPid())
        .arg(counter)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'))
        .arg(host);
}

// Only ASCII digits make numbers: were another script's digits numbers too, a name could sort both before and after
// another, which no sort can take.
bool MaildirArrivalOrderLess(QStringView a, QStringView b)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA] == u'0')
                ++endA;
            while (endB < b.size() && b[endB] == u'0')
                ++endB;
            qsizetype startA = endA;
            qsizetype startB = endB;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            if (endA - startA != endB - startB)
                return endA - startA < endB - startB;
            if (const int order = a.mid(startA, endA - startA).compare(b.mid(startB, endB - startB)); order != 0)
                return order < 0;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}
