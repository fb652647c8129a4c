#pragma once

#include <initializer_list>

class QTabWidget;
class QWidget;
class QTimeEdit;

/// Hides the tabs of every page; the pages stay, and the code turns them.
void HideAllTabs(QTabWidget& pages);

/// Shows the time with a 12-hour clock, as "h:mm AM", where the locale's morning is called "AM" or "A.M.";
/// elsewhere leaves the format as it is.
void SetTimePickerFormat12h(QTimeEdit& picker);
/// Tab goes from each control to the next, in this order.
void SetTabChain(std::initializer_list<QWidget*> controls);
