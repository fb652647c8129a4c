#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The editor's memory of the pictures its commands changed: one step of undo (the file shown before the last change
// and the one shown after it), the unchanged picture that each changed one can be reset to, and the working files
// that the commands wrote.
//
// A file that a change replaces is not simply deleted. A pasted picture lives only in the temporary picture folder
// and is what Reset goes back to; a file that a saved message or a stored task names must stay for that message. So
// a replaced file goes only when the commands themselves made it since the message was last kept (saved or stored),
// and neither the document nor the reset list still names it (PictureWorkingFiles::Discard).

/// One step of picture undo: the file that the last change replaced and the one it wrote.
class TImageUndo {
public:
    bool CanUndo() const { return !PreviousPath.isEmpty() && !CurrentPath.isEmpty(); }
    /// Stores the step. The older file of the step it replaces is handed back, for the caller to discard.
    QString Push(const QString& previous, const QString& current);
    /// False when there is no step.
    bool Get(QString& previous, QString& current) const;
    /// Empties the step; its files stay.
    void Forget();
    /// Empties the step and hands back its older file, for the caller to discard.
    QString Clear();

    QString PreviousPath;
    QString CurrentPath;
};

/// The unchanged source of every changed picture, as pairs of the source and the file now shown for it.
class TImageReset {
public:
    /// Nothing when both name the same file; a change of a shown file moves its pair on, so chains keep the first
    /// source; a source already listed gets the new file; otherwise a new pair.
    void Add(const QString& source, const QString& current);
    /// The source of the pair whose shown file is current; empty when none, when it is that file itself, or (with
    /// remove, which also drops the pair) when the source file is gone.
    QString Lookup(const QString& current, bool remove);
    bool CanReset(const QString& current) const;
    /// The file is a source or a shown file of a pair.
    bool Names(const QString& path) const;

    QStringList Sources;
    QStringList Currents;
};

/// The working files that the picture commands wrote since the message was last kept.
class PictureWorkingFiles {
public:
    void Made(const QString& path);
    /// The message was saved or stored: what it names now belongs to that copy too.
    void Kept();
    bool WasMade(const QString& path) const;
    /// Deletes the replaced file when the commands made it since the message was kept, it lies in the temporary
    /// picture folder, and neither the document's pictures nor the reset list name it. Whether it was deleted.
    bool Discard(const QString& path, const QStringList& documentPictures, const TImageReset& reset);

private:
    QSet<QString> m_made;
};
