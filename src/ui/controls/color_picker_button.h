#pragma once

#include <QColor>
#include <QToolButton>

#include <optional>

class QGridLayout;
class QMenu;

/// The font-colour button of the message windows: a click applies the colour that the bar under its letter shows,
/// and its arrow drops down a grid of colours with a way to mix another.
class TColorPickerButton : public QToolButton {
    Q_OBJECT

public:
    explicit TColorPickerButton(QWidget* parent = nullptr);

    QColor SelectedColor() const { return m_color; }
    /// Shows the colour without telling anyone; an invalid colour shows as black.
    void SetSelectedColor(const QColor& color);

    /// The colours of the drop-down, eight to a row.
    static const QList<QColor>& StandardColors();

Q_SIGNALS:
    /// The user applied a colour: by a click on the button, or by choosing one from the drop-down.
    void ColorChanged(const QColor& color);

protected:
    /// Asks for another colour; nothing when the dialog is cancelled.
    virtual std::optional<QColor> ChooseOtherColor(const QColor& initial);
    void changeEvent(QEvent* event) override;

private:
    void BuildMenu();
    void Choose(const QColor& color);
    void RefreshIcon();

    QColor m_color{Qt::red};
    QMenu* m_menu = nullptr;
};
