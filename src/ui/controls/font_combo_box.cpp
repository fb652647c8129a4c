/*
 * Fills a combo box with the system's font families and draws each row through a delegate that
 * picks its font. Fill rebuilds the list from the filters and then selects the wanted name again,
 * so the setters that affect the rows end by calling it. The wanted name is kept apart from the
 * selection, as it may be missing from the list.
 */
#include "ui/controls/font_combo_box.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QStyledItemDelegate>

namespace {

/// Draws each family in its own font, but a symbol font in the list's font, so that its name stays readable.
class FamilyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool UseItemFont = true;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString family = index.data().toString();
        // Keeps the list's point size, so only the typeface differs between rows.
        if (UseItemFont && !QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol)) {
            QFont font(family);
            font.setPointSizeF(option->font.pointSizeF());
            option->font = font;
        }
        // Symbol families are set apart by the disabled text color, whether or not item fonts are
        // in use.
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Disabled, QPalette::Text));
    }
};

}  // namespace

TExFontComboBox::TExFontComboBox(QWidget* parent) : QComboBox(parent)
{
    setMaxVisibleItems(16);
    setItemDelegate(new FamilyDelegate(this));
    Fill();
}

bool TExFontComboBox::IsListedFamily(const QString& family)
{
    return family != u"Default" && !family.startsWith('@') && !family.startsWith(u"WST_");
}

void TExFontComboBox::Fill()
{
    // Read before clear, which drops the current selection.
    const QString keep = m_fontName.isEmpty() ? GetFontName() : m_fontName;
    clear();
    QStringList families;
    for (const QString& family : QFontDatabase::families()) {
        if (!IsListedFamily(family) || families.contains(family))
            continue;
        if (m_ttOnly && !QFontDatabase::isScalable(family))
            continue;
        families.append(family);
    }
    families.sort(Qt::CaseInsensitive);
    addItems(families);
    const int found = findText(keep);
    // A wanted name that is not listed selects nothing (-1) rather than some other font. The first
    // row is taken only when no name is wanted and the list has rows.
    setCurrentIndex(found >= 0 ? found : (keep.isEmpty() && count() > 0 ? 0 : -1));
}

void TExFontComboBox::SetTTonly(bool only)
{
    m_ttOnly = only;
    Fill();
}

void TExFontComboBox::SetUseItemFont(bool use)
{
    m_useItemFont = use;
    // The cast gives null if another delegate has been installed; the flag is then kept in the
    // combo alone.
    if (auto* delegate = dynamic_cast<FamilyDelegate*>(itemDelegate()))
        delegate->UseItemFont = use;
    Fill();
}

void TExFontComboBox::SetDropDownWidth(int width)
{
    m_dropDownWidth = width;
    // A minimum for the popup's list; zero or less sets none.
    view()->setMinimumWidth(width > 0 ? width : 0);
}

QString TExFontComboBox::GetFontName() const
{
    return currentIndex() >= 0 ? currentText() : QString();
}

void TExFontComboBox::SetFontName(const QString& name)
{
    if (name == m_fontName)
        return;
    // Remembered even when the list lacks it: GetFontName is then empty, but a later Fill with a
    // wider filter can select it.
    m_fontName = name;
    setCurrentIndex(findText(name));
}
