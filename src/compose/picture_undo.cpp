/*
 * Remembers which file a picture command replaced and which it wrote, and decides when a replaced
 * file may be deleted. The undo step and the reset list only hold paths and hand them back;
 * deleting happens solely in the working files' Discard, which asks the reset list whether it
 * still needs the file. Paths are compared in absolute form throughout, so a relative and a full
 * spelling of one file count as equal.
 */
#include "compose/picture_undo.h"

#include "compose/picture_names.h"
#include "foundation/debug_log.h"
#include "foundation/text.h"

#include <QFile>
#include <QFileInfo>

namespace {

/// Two names of one file: the same path once made absolute and clean.
QString Normal(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

bool SameFile(const QString& a, const QString& b)
{
    // An empty path equals nothing, not even another empty one.
    return !a.isEmpty() && Normal(a) == Normal(b);
}

qsizetype IndexOfFile(const QStringList& list, const QString& path)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (SameFile(list[i], path))
            return i;
    return -1;
}

}  // namespace

QString TImageUndo::Push(const QString& previous, const QString& current)
{
    // The older path has to be taken out before the new step overwrites it.
    QString older = Clear();
    PreviousPath = previous;
    CurrentPath = current;
    return older;
}

bool TImageUndo::Get(QString& previous, QString& current) const
{
    // Both results are written even when the answer is false, so the caller's strings change in
    // either case.
    previous = PreviousPath;
    current = CurrentPath;
    return CanUndo();
}

void TImageUndo::Forget()
{
    PreviousPath.clear();
    CurrentPath.clear();
}

QString TImageUndo::Clear()
{
    QString older = PreviousPath;
    Forget();
    return older;
}

void TImageReset::Add(const QString& source, const QString& current)
{
    if (SameText(source, current) || SameFile(source, current))
        return;
    // Shown files are searched first: after Add(A, B), Add(B, C) finds B there and leaves the
    // single pair A and C, so a reset still leads to A.
    qsizetype index = IndexOfFile(Currents, source);
    if (index < 0)
        index = IndexOfFile(Sources, source);
    if (index >= 0) {
        Currents[index] = current;
        return;
    }
    // The two lists run in parallel, and a pair is one index in both; they must grow and shrink
    // together.
    Sources.append(source);
    Currents.append(current);
}

QString TImageReset::Lookup(const QString& current, bool remove)
{
    const qsizetype index = IndexOfFile(Currents, current);
    if (index < 0)
        return {};
    // A copy, since the entry may be removed before it is returned.
    QString source = Sources[index];
    if (SameFile(source, current))
        return {};
    if (remove) {
        Sources.removeAt(index);
        Currents.removeAt(index);
        // The pair is gone by now even if the source file no longer exists; a lookup without
        // remove does not test for the file.
        if (!QFileInfo::exists(source))
            return {};
    }
    return source;
}

bool TImageReset::CanReset(const QString& current) const
{
    const qsizetype index = IndexOfFile(Currents, current);
    return index >= 0 && !SameFile(Sources[index], current);
}

bool TImageReset::Names(const QString& path) const
{
    return IndexOfFile(Sources, path) >= 0 || IndexOfFile(Currents, path) >= 0;
}

void PictureWorkingFiles::Made(const QString& path)
{
    if (!path.isEmpty())
        m_made.insert(Normal(path));
}

void PictureWorkingFiles::Kept()
{
    // From here on Discard refuses the files made so far, because WasMade no longer knows them.
    m_made.clear();
}

bool PictureWorkingFiles::WasMade(const QString& path) const
{
    return m_made.contains(Normal(path));
}

bool PictureWorkingFiles::Discard(const QString& path, const QStringList& documentPictures, const TImageReset& reset)
{
    if (path.isEmpty() || !WasMade(path) || !IsInTemporaryPictureFolder(path))
        return false;
    if (IndexOfFile(documentPictures, path) >= 0 || reset.Names(path)) {
        AddToDebugLog("DiscardPicture", u"Still named: %s", path);
        return false;
    }
    // The entry goes before the deletion, so a file that could not be deleted is not tried again.
    m_made.remove(Normal(path));
    return QFile::remove(path);
}
