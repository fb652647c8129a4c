#include "ui/imaging/file_drag_drop.h"

#include "foundation/errors.h"
#include "foundation/prompts.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

TPVFileDragDrop::TPVFileDragDrop(QWidget& control, TPVFilesDropHandler* handler)
    : QObject(&control), m_control(control), m_handler(handler)
{
}

void TPVFileDragDrop::SetActive(bool value)
{
    if (value == m_active)
        return;
    m_active = value;
    if (value && !m_registered) {
        m_registered = true;
        m_control.setAcceptDrops(true);
        m_control.installEventFilter(this);
    }
}

Qt::DropAction TPVFileDragDrop::GetEffect(Qt::KeyboardModifiers modifiers) const
{
    return FileDropEffect(m_dropActions, modifiers);
}

Qt::DropAction TPVFileDragDrop::StartDrag(const QStringList& files, TPVFileDragDropActions actions)
{
    QMimeData* data = CreateFilesMimeData(files, false);
    if (!data)
        return Qt::IgnoreAction;
    auto* drag = new QDrag(&m_control);
    drag->setMimeData(data);
    const Qt::DropActions allowed = actions == pvdaCopy   ? Qt::DropActions(Qt::CopyAction)
                                    : actions == pvdaMove ? Qt::DropActions(Qt::MoveAction)
                                                          : Qt::CopyAction | Qt::MoveAction;
    return drag->exec(allowed, actions == pvdaMove ? Qt::MoveAction : Qt::CopyAction);
}

bool TPVFileDragDrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_control)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto& drag = static_cast<QDragMoveEvent&>(*event);
        const Qt::DropAction effect = GetEffect(drag.modifiers());
        if (effect == Qt::IgnoreAction) {
            drag.setDropAction(Qt::IgnoreAction);
            drag.ignore();
        } else {
            drag.setDropAction(effect);
            drag.accept();
        }
        return true;
    }
    case QEvent::DragLeave: return true;
    case QEvent::Drop: Drop(static_cast<QDropEvent&>(*event)); return true;
    default: return false;
    }
}

void TPVFileDragDrop::Drop(QDropEvent& event)
{
    const Qt::DropAction effect = GetEffect(event.modifiers());
    bool done = false;
    try {
        QStringList files;
        bool cut = false;
        ReadFilesMimeData(event.mimeData(), files, cut);
        done = m_handler && m_handler->FilesDropped(*this, files, effect) && effect != Qt::IgnoreAction;
    } catch (const EAbort&) {
    } catch (const EError& error) {
        ShowError(error.Message());
    } catch (const std::exception& error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    }
    if (done) {
        event.setDropAction(effect);
        event.accept();
    } else {
        event.setDropAction(Qt::IgnoreAction);
        event.ignore();
    }
}
