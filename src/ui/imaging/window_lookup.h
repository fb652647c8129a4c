#pragma once

#include <QtGlobal>

class QObject;

/// The native window of the first widget among the object and its owners, for a dialog that needs a parent window;
/// 0 when there is no widget or it has no native window yet (none is made for it).
quintptr FindOwnerWindowHandle(QObject* component);
