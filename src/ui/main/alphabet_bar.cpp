#include "ui/main/alphabet_bar.h"

#include "app/program_settings.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "members/member_search.h"
#include "platform/program_state.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"
#include "ui/main/display_mode.h"
#include "ui/main/display_modes.h"
#include "ui/main/main_window.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 30;
constexpr int kButtonHeight = 19;
constexpr int kBarWidth = 36;
constexpr int kSeparatorSize = 3;
/// Seven rows of four: a window lower than that is too low for the grid beside the bar as well.
constexpr int kMostColumns = 4;

}  // namespace

/// The bar's buttons in one column, or in as many as the height needs; the separators keep the letters apart.
class LetterStrip : public QWidget {
public:
    explicit LetterStrip(QWidget* parent) : QWidget(parent) {}

    void SetItems(QList<QWidget*> buttons, QList<QWidget*> separators, QSize designed, int least)
    {
        m_buttons = std::move(buttons);
        m_separators = std::move(separators);
        m_designed = designed;
        m_least = least;
        Arrange();
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        const int count = static_cast<int>(m_buttons.size());
        return {BarWidth(1), count * m_designed.height() + std::max(count - 1, 0) * kSeparatorSize};
    }
    QSize minimumSizeHint() const override { return {BarWidth(1), m_least}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        Arrange();
    }
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        Arrange();
    }

private:
    int BarWidth(int columns) const
    {
        const qreal scale = logicalDpiX() / 96.0;
        return std::max(qRound(kBarWidth * scale), columns * m_designed.width() + 6);
    }

    void Arrange()
    {
        const int count = static_cast<int>(m_buttons.size());
        // A bar that is not on screen has no height of its own yet to go by.
        if (count == 0 || !isVisible())
            return;
        // The fewest columns whose buttons are still high enough to read; narrower gaps come before another
        // column, which would take its room from the grid.
        int columns = 0;
        int rows = count;
        int height = m_designed.height();
        int gapSize = kSeparatorSize;
        do {
            ++columns;
            rows = (count + columns - 1) / columns;
            for (gapSize = kSeparatorSize; gapSize >= 1; --gapSize) {
                height = std::min(m_designed.height(), (this->height() - (rows - 1) * gapSize) / rows);
                if (height >= m_least)
                    break;
            }
            gapSize = std::max(gapSize, 1);
        } while (height < m_least && columns < kMostColumns);
        height = std::max(height, m_least);
        const int left = (BarWidth(columns) - columns * m_designed.width()) / 2;
        for (int i = 0; i < count; ++i) {
            const int column = i / rows;
            const int row = i % rows;
            const int x = left + column * m_designed.width();
            const int y = row * (height + gapSize);
            m_buttons[i]->setGeometry(x, y, m_designed.width(), height);
            // The gap above a letter, where there is one.
            if (i > 0 && i - 1 < m_separators.size()) {
                QWidget* gap = m_separators[i - 1];
                gap->setVisible(row > 0);
                gap->setGeometry(x, y - gapSize, kSeparatorSize, gapSize);
            }
        }
        if (const int width = BarWidth(columns); width != this->width())
            setFixedWidth(width);
    }

    QList<QWidget*> m_buttons;
    QList<QWidget*> m_separators;
    QSize m_designed;
    int m_least = 0;
};

AlphabetBar::AlphabetBar(MainWindow& window) : m_window(window)
{
    m_bar = new LetterStrip(window.RightEdge());
    m_bar->setObjectName("tbrAlphabet2");
}

AlphabetBar::~AlphabetBar() = default;

void AlphabetBar::Build()
{
    QWidget* edge = m_window.RightEdge();
    auto* layout = qobject_cast<QVBoxLayout*>(edge->layout());
    if (!layout) {
        layout = new QVBoxLayout(edge);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(m_bar, 1);
    BuildAlphabetToolbar();
    UpdateAlphabetBar();
}

QWidget* AlphabetBar::Widget() const
{
    return m_bar;
}

void AlphabetBar::BuildAlphabetToolbar()
{
    if (!m_bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly).isEmpty())
        return;
    try {
        const qreal scale = m_bar->logicalDpiX() / 96.0;
        // As small as the design has them, but never too small for the user's font.
        const QFontMetrics metrics = m_bar->fontMetrics();
        const QSize buttonSize(std::max(qRound(kButtonWidth * scale), metrics.horizontalAdvance("123") + 6),
                               std::max(qRound(kButtonHeight * scale), metrics.height() + 2));
        QList<QWidget*> buttons;
        QList<QWidget*> separators;
        for (const AlphabetButton& button : AlphabetButtons()) {
            if (!button.SeparatorName.isEmpty()) {
                auto* gap = new QWidget(m_bar);
                gap->setObjectName(button.SeparatorName);
                separators.append(gap);
            }
            auto* tool = new QToolButton(m_bar);
            tool->setObjectName(button.Name);
            tool->setText(button.Caption);
            tool->setToolTip(button.Hint);
            tool->setFocusPolicy(Qt::NoFocus);
            tool->setAutoRaise(true);
            tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
            tool->setProperty("tag", button.Tag);
            const int tag = button.Tag;
            QObject::connect(tool, &QToolButton::clicked, m_bar, [this, tag] { JumpToCharacter(tag); });
            buttons.append(tool);
        }
        // A letter stays readable: its text and a pixel above and below it.
        m_bar->SetItems(buttons, separators, buttonSize, metrics.height() + 2);
    } catch (const std::exception& error) {
        ShowError("An error was encountered:" + ErrorText(error));
    }
}

void AlphabetBar::UpdateAlphabetBar()
{
    const int mode = m_window.Display().GetDisplayMode();
    const bool wanted = Instance<TProgramSettings>().AlphabetToolbarVisible;
    const bool visible = mode == dmAllMembers || (mode >= dmGroups && mode <= dmOtherFilters && wanted);
    m_bar->setVisible(visible);
    m_window.RightEdge()->setVisible(visible);
    if (visible)
        m_bar->updateGeometry();
}

void AlphabetBar::SetShowAlphabetBar(bool show)
{
    Instance<TProgramSettings>().AlphabetToolbarVisible = show;
    UpdateAlphabetBar();
}

void AlphabetBar::JumpToCharacter(int characterCode)
{
    const int mode = m_window.Display().GetDisplayMode();
    QString keyField;
    if (IsMemberMode(mode))
        keyField = QStringLiteral("Email");
    else if (IsSendingTaskMode(mode))
        keyField = QStringLiteral("Subject");
    DataGrid* grid = m_window.Display().GetActiveGrid();
    if (!grid || keyField.isEmpty())
        return;
    AddToDebugLog("AlphabetButtonClick", "Letter: %s", QString(QChar(characterCode)));
    // A letter stands for itself: one clicked just after another does not add to it, as typed keys do.
    ResetTypeAhead();
    GridIncrementalSearch(*grid, characterCode, Qt::NoModifier, keyField, keyField);
}
