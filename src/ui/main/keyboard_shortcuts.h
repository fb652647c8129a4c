#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

class MainWindow;
class QWidget;

/// The window's own keys, beyond the shortcuts of its commands. They are read when a key is released anywhere in
/// the window or in a page that it embeds, before the control that has the focus sees the release.
class KeyboardShortcuts : public QObject {
public:
    explicit KeyboardShortcuts(MainWindow& window);
    ~KeyboardShortcuts() override;

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// Also reads the keys of a page that is a window of its own.
    void WatchPage(QWidget* page);

    /// Handles a released key; true when it is used up, so that no control sees it.
    bool KeyUp(int key, Qt::KeyboardModifiers modifiers);

    bool EditControlFocused() const;
    bool SearchControlFocused() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InWindow(const QObject* object) const;
    bool RunAction(const QString& name);
    void CopyOfMode();

    MainWindow& m_window;
    /// The key combination being handled.
    QKeySequence m_released;
    /// The key whose press a history grid received; its release may delete the selected rows once.
    int m_historyDeletePress = 0;
    /// The search panel's request count when Enter went down in it; -1 when it went down elsewhere.
    int m_searchRequestsAtEnter = -1;
};
