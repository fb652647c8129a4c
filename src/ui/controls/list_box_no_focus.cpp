/*
 * Strips the focus state from each entry before the standard delegate paints it, so the current
 * entry shows no frame.
 */
#include "ui/controls/list_box_no_focus.h"

#include <QStyledItemDelegate>

namespace {

class NoFocusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option arrives const, so the flag is cleared in a copy.
        QStyleOptionViewItem shown = option;
        shown.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, shown, index);
    }
};

}  // namespace

TListBox_NoFocus::TListBox_NoFocus(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new NoFocusDelegate(this));
}
