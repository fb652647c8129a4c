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

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 30;
constexpr int kButtonHeight = 19;
constexpr int kBarWidth = 36;
constexpr int kSeparatorSize = 3;

}  // namespace

AlphabetBar::AlphabetBar(MainWindow& window) : m_window(window)
{
    m_bar = new QToolBar(window.RightEdge());
    m_bar->setObjectName("tbrAlphabet2");
    m_bar->setOrientation(Qt::Vertical);
    m_bar->setMovable(false);
    m_bar->setFloatable(false);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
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
    UpdateAlphabetToolbar();
}

QWidget* AlphabetBar::Widget() const
{
    return m_bar;
}

void AlphabetBar::BuildAlphabetToolbar()
{
    if (!m_bar->actions().isEmpty())
        return;
    try {
        const qreal scale = m_bar->logicalDpiX() / 96.0;
        // As small as the design has them, but never too small for the user's font.
        const QSize buttonSize(
            std::max(qRound(kButtonWidth * scale), m_bar->fontMetrics().horizontalAdvance("123") + 6),
            std::max(qRound(kButtonHeight * scale), m_bar->fontMetrics().height() + 2));
        m_bar->setUpdatesEnabled(false);
        for (const AlphabetButton& button : AlphabetButtons()) {
            if (!button.SeparatorName.isEmpty()) {
                auto* gap = new QWidget(m_bar);
                gap->setObjectName(button.SeparatorName);
                gap->setFixedSize(kSeparatorSize, kSeparatorSize);
                m_bar->addWidget(gap);
            }
            auto* tool = new QToolButton(m_bar);
            tool->setObjectName(button.Name);
            tool->setText(button.Caption);
            tool->setToolTip(button.Hint);
            tool->setFocusPolicy(Qt::NoFocus);
            tool->setAutoRaise(true);
            tool->setFixedSize(buttonSize);
            tool->setProperty("tag", button.Tag);
            const int tag = button.Tag;
            QObject::connect(tool, &QToolButton::clicked, m_bar, [this, tag] { JumpToCharacter(tag); });
            m_bar->addWidget(tool);
        }
        m_bar->setUpdatesEnabled(true);
        // Wide enough for "123" in the user's font, and never narrower than the bar is drawn at.
        const int width = std::max(qRound(kBarWidth * scale), m_bar->sizeHint().width());
        m_bar->setFixedWidth(width);
    } catch (const std::exception& error) {
        m_bar->setUpdatesEnabled(true);
        ShowError("An error was encountered:" + ErrorText(error));
    }
}

void AlphabetBar::UpdateAlphabetToolbar()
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
    UpdateAlphabetToolbar();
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
