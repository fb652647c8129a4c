/*
 * Clicks and the space bar on the drop-down list reach eventFilter, which flips the entry through
 * SetChecked. The check states live only in the item model, under Qt::CheckStateRole; CheckedItems
 * and Text read them back from there. After a write ShowText copies Text() into the read-only line
 * edit. Changed is sent only when a state really differs.
 */
#include "ui/controls/check_list_combo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>

TCheckListCombo::TCheckListCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    lineEdit()->setReadOnly(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Mouse events go to the view's viewport and key events to the view itself, so both need the
    // filter.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    // QComboBox puts the current entry's text in the line edit when the index changes; ShowText
    // overwrites it.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { ShowText(); });
}

void TCheckListCombo::SetItems(const QStringList& items)
{
    // The blocked signals include currentIndexChanged, hence the direct ShowText call at the end.
    const QSignalBlocker blocker(this);
    clear();
    auto* model = qobject_cast<QStandardItemModel*>(this->model());
    for (const QString& text : items) {
        auto* item = new QStandardItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
        model->appendRow(item);
    }
    setCurrentIndex(-1);
    ShowText();
}

bool TCheckListCombo::IsChecked(int index) const
{
    return itemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TCheckListCombo::SetChecked(int index, bool checked)
{
    if (index < 0 || index >= count() || IsChecked(index) == checked)
        return;
    setItemData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    ShowText();
    Q_EMIT Changed();
}

QStringList TCheckListCombo::CheckedItems() const
{
    QStringList checked;
    for (int i = 0; i < count(); ++i)
        if (IsChecked(i))
            checked << itemText(i);
    return checked;
}

QString TCheckListCombo::Text() const
{
    return CheckedItems().join(Delimiter);
}

void TCheckListCombo::SetText(const QString& text)
{
    QStringList names = text.split(Delimiter, Qt::SkipEmptyParts);
    for (QString& name : names)
        name = name.trimmed();
    bool changed = false;
    for (int i = 0; i < count(); ++i) {
        const bool checked = names.contains(itemText(i));
        if (IsChecked(i) != checked) {
            // Written directly rather than through SetChecked, so that a text that changes three
            // boxes still sends one Changed.
            setItemData(i, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            changed = true;
        }
    }
    ShowText();
    if (changed)
        Q_EMIT Changed();
}

void TCheckListCombo::ShowText()
{
    // The line shows the checked entries, never the entry that the list happens to have current.
    lineEdit()->setText(Text());
}

bool TCheckListCombo::eventFilter(QObject* watched, QEvent* event)
{
    // The release is swallowed even where there is no entry; passed on, a click would pick the
    // entry and close the list.
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid())
            SetChecked(index.row(), !IsChecked(index.row()));
        return true;
    }
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space) {
            const QModelIndex index = view()->currentIndex();
            if (index.isValid())
                SetChecked(index.row(), !IsChecked(index.row()));
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
