#include "foundation/hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

bool HasCursor()
{
    // A program without windows has no cursor to change.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

HourglassHandler::HourglassHandler() : m_shown(HasCursor())
{
    if (m_shown)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

HourglassHandler::~HourglassHandler()
{
    if (m_shown && HasCursor())
        QGuiApplication::restoreOverrideCursor();
}

std::shared_ptr<HourglassHandler> ShowHourglass()
{
    return std::make_shared<HourglassHandler>();
}
