#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QLabel;
class Ribbon;

/// Key tips of a ribbon: pressing and releasing Alt alone labels the File button, the tabs and the quick access
/// buttons with a key each; a tab's key then labels the buttons of its page. Escape steps back, and a click or any
/// other key ends them.
class RibbonKeyTips : public QObject {
public:
    explicit RibbonKeyTips(Ribbon& ribbon);
    ~RibbonKeyTips() override;

    bool IsShown() const { return !tips_.isEmpty(); }
    /// The keys shown, in the order of their targets.
    QString ShownKeys() const;

    void ShowTop();
    void ShowPage();
    void Hide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tip {
        QChar Key;
        QPointer<QWidget> Target;
        int Tab = -1;  ///< The tab that the key turns to; -1 for a button.
        QLabel* Label = nullptr;
    };

    void Add(QChar key, QWidget* target, int tab);
    bool Press(QChar key);
    bool BelongsToRibbonWindow(QObject* watched) const;

    Ribbon& ribbon_;
    QList<Tip> tips_;
    bool altAlone_ = false;
    bool onPage_ = false;
};
