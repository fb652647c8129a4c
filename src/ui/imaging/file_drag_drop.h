#pragma once

#include "imaging/shell_files.h"

#include <QObject>
#include <QStringList>

class QWidget;
class TPVFileDragDrop;

/// Receives the files dropped on a control. True when it did what the effect says (copied or moved at least one
/// file); false, or an exception, when it did nothing, and the drop then answers no effect, so that a source that
/// deletes after a move keeps its files.
class TPVFilesDropHandler {
public:
    virtual bool FilesDropped(TPVFileDragDrop& sender, const QStringList& files, Qt::DropAction effect) = 0;

protected:
    ~TPVFilesDropHandler() = default;
};

// Lets a control take lists of files dropped on it, from this program or from another, and start drags of files
// that other programs understand (text/uri-list).
class TPVFileDragDrop : public QObject {
public:
    TPVFileDragDrop(QWidget& control, TPVFilesDropHandler* handler);

    QWidget& Control() const { return m_control; }
    bool Active() const { return m_active; }
    /// Switching on makes the control a drop target; switching off clears only the switch, and what a drop does then
    /// follows DropActions.
    void SetActive(bool value);
    TPVFileDragDropActions DropActions() const { return m_dropActions; }
    void SetDropActions(TPVFileDragDropActions value) { m_dropActions = value; }

    /// The effect of a drop with these keys: FileDropEffect of DropActions.
    Qt::DropAction GetEffect(Qt::KeyboardModifiers modifiers) const;

    /// Drags the files with the actions allowed (none means both); Esc cancels. The receiver does the work; what it
    /// did is given back.
    Qt::DropAction StartDrag(const QStringList& files, TPVFileDragDropActions actions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Drop(class QDropEvent& event);

    QWidget& m_control;
    TPVFilesDropHandler* m_handler;
    bool m_active = false;
    bool m_registered = false;
    TPVFileDragDropActions m_dropActions = pvdaCopy | pvdaMove;
};
