#pragma once

#include <QString>

#include <array>

class QLineEdit;
class QMenu;
class QWidget;
class MainWindow;

/// The quick access toolbar, whose buttons the user chooses from a fixed table.
class QuickAccessToolbar {
public:
    static constexpr int kEntryCount = 18;
    /// The entry whose control is the quick-find edit box rather than a button.
    static constexpr int kQuickFindEntry = 8;

    struct TQuickButton {
        const char* Control;
        const char* Action;
        const char* Caption;
    };
    static const std::array<TQuickButton, kEntryCount>& Entries();

    /// The shown flags as the setting stores them: "1" or "0" for each entry in table order. An empty text, which
    /// no save has written yet, gives the built-in choice; a shorter one counts the missing entries as not shown.
    static std::array<bool, kEntryCount> ParseShownFlags(const QString& stored);
    static QString ShownFlagsText(const std::array<bool, kEntryCount>& flags);

    explicit QuickAccessToolbar(MainWindow& window);
    ~QuickAccessToolbar();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// Each control is shown while its entry is chosen and its command is visible.
    void UpdateQuickButtons();
    /// The setting EnabledQuickButtons holds the flags; these set them from a flag text (read as ParseShownFlags
    /// reads it) and give them as the 18 characters that the settings save.
    void SetQuickButtonFlags(const QString& flags);
    QString GetQuickButtonFlags() const;
    /// The text of the quick-find edit box.
    QString QuickFindText() const;
    QLineEdit* QuickFindEdit() const { return m_quickFind; }
    /// The control of an entry: its button, or the quick-find edit box.
    QWidget* Control(int entry) const;
    /// The entry's control is shown on the toolbar (it may still sit in the toolbar's overflow menu).
    bool ControlShown(int entry) const;

private:
    /// The customisation menu of the toolbar's drop-down button, built each time it opens.
    void FillCustomizeMenu(QMenu& menu);
    void FlipEntry(int entry);

    MainWindow& m_window;
    QLineEdit* m_quickFind = nullptr;
    std::array<class QAction*, kEntryCount> m_controls{};
};
