/*
 * Walks from an object up its parents to the first widget's existing native window.
 */
#include "ui/imaging/window_lookup.h"

#include <QWidget>

quintptr FindOwnerWindowHandle(QObject* component)
{
    for (QObject* owner = component; owner; owner = owner->parent())
        if (const auto* widget = qobject_cast<QWidget*>(owner))
            return widget->internalWinId();
    return 0;
}
