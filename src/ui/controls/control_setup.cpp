/*
 * Small helpers that set up standard controls: they hide a tab bar, so that pages change only from
 * code, give time pickers a 12-hour display and chain the tab order.
 */
#include "ui/controls/control_setup.h"

#include "foundation/text.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QWidget>

void HideAllTabs(QTabWidget& pages)
{
    pages.tabBar()->hide();
}

namespace {

/// The character between the hours and the minutes in the locale's times.
QChar TimeSeparator(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype hours = format.indexOf(QRegularExpression("[hH]"));
    // "HH.mm" skips the second H and gives a full stop; a format without an hour skips the loop
    // and falls back to a colon.
    for (qsizetype i = hours + 1; hours >= 0 && i < format.size(); ++i) {
        if (format[i] != 'h' && format[i] != 'H')
            return format[i];
    }
    return ':';
}

}  // namespace

void SetTimePickerFormat12h(QTimeEdit& picker)
{
    const QLocale locale = picker.locale();
    const QString morning = locale.amText();
    // Locales with other markers, or none, keep the picker's present format.
    if (!SameText(morning, u"A.M.") && !SameText(morning, u"AM"))
        return;
    picker.setDisplayFormat(QStringLiteral("h") + TimeSeparator(locale) + QStringLiteral("mm AP"));
}

void SetTabChain(std::initializer_list<QWidget*> controls)
{
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        // Each control is linked to the one before it, so the list order is the tab order.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}
