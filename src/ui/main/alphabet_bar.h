#pragma once

#include <QString>

class LetterStrip;
class QWidget;
class MainWindow;

/// The alphabet bar at the right edge: "123" and a button for each letter, which move the grid of the current mode
/// to its first row starting with that character. Every button stays on screen: on a short window the buttons get
/// lower, and when even that is not enough they stand in two or more columns.
class AlphabetBar {
public:
    explicit AlphabetBar(MainWindow& window);
    ~AlphabetBar();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    /// Shows the bar in All Members always and in the other member modes when the user wants it; hides it
    /// elsewhere.
    void UpdateAlphabetBar();
    /// Whether the user wants the bar in the member modes besides All Members; the settings keep it.
    void SetShowAlphabetBar(bool show);
    /// Fills the bar with its buttons, when it has none yet.
    void BuildAlphabetToolbar();
    /// Moves the grid of the current mode to the first row whose key starts with the character: the address in the
    /// member grid, the subject in the sending-tasks grid. The letter menu runs it too.
    void JumpToCharacter(int characterCode);

private:
    MainWindow& m_window;
    LetterStrip* m_bar = nullptr;
};
