#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QSplitter;
class MainWindow;

// The member-properties frame and the sending-task properties frame are windows of their own (ui/members,
// ui/sending), which ConnectWindows provides; the panel reaches each through its interface, Instance<...>(). Until
// one is provided the panel never shows for its modes.

/// The member-properties frame: the current member's record, in pages, editable in place.
class MemberPropertiesFrame {
public:
    virtual ~MemberPropertiesFrame() = default;
    virtual bool Provided() const { return false; }
    /// Makes the frame inside parent. changed runs when the user changes the shown member, so that the panel offers
    /// Save and Cancel.
    virtual QWidget* Create(QWidget* /*parent*/, std::function<void()> /*changed*/) { return nullptr; }
    /// Holds edits that are not saved yet.
    virtual bool IsEditing() const { return false; }
    /// An in-place editor of one of its grids, or a writable edit, has the focus.
    virtual bool HasActiveEditControl() const { return false; }
    /// False when the save was refused: a check failed, or the user declined.
    virtual bool SaveMember() { return true; }
    virtual int ActivePage() const { return 0; }
    /// Turns to the page that was active when the last member was shown.
    virtual void RestoreLastPage(int /*page*/) {}
    virtual void SetEditingEnabled(bool /*enabled*/) {}
    /// Shows the current member of the members cursor.
    virtual void LoadCurrentMember() {}
};

/// The sending-task properties frame.
class TaskPropertiesFrame {
public:
    virtual ~TaskPropertiesFrame() = default;
    virtual bool Provided() const { return false; }
    virtual QWidget* Create(QWidget* /*parent*/, std::function<void()> /*changed*/) { return nullptr; }
    virtual void SetEditingEnabled(bool /*enabled*/) {}
    /// Shows the current task of the task display cursor.
    virtual void LoadCurrentTask() {}
};

/// The right-hand panel that edits the current member or sending task.
class PropertiesPanel {
public:
    explicit PropertiesPanel(MainWindow& window);
    ~PropertiesPanel();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    bool MemberPropertiesVisible() const { return m_memberWanted; }
    void SetMemberPropertiesVisible(bool visible);
    bool SendTaskPropertiesVisible() const { return m_taskWanted; }
    void SetSendTaskPropertiesVisible(bool visible);
    /// The frames are provided, so that their commands can work.
    bool MemberPropertiesAvailable() const;
    bool SendTaskPropertiesAvailable() const;
    void UpdatePropertiesPanel();
    void RefreshMemberProperties();
    void RefreshSendTaskProperties();
    /// The handler of the request that UpdatePropertiesPanel posts.
    void ShowPropertiesPanel();

    /// The member frame holds edits that are not saved yet.
    bool MemberEditsPending() const;
    void SaveMemberEdits();
    /// The Save and Cancel buttons of the member frame. False when the save was refused.
    bool SaveMemberProperties();
    void CancelMemberProperties();

    /// The frames made so far; null while not made.
    QWidget* MemberFrame() const { return m_memberFrame; }
    QWidget* TaskFrame() const { return m_taskFrame; }

private:
    bool PanelWanted(int mode, bool& member, bool& task) const;
    void ShowMemberFrame();
    void ShowTaskFrame();
    void SetButtonsShown(bool shown);

    MainWindow& m_window;
    QWidget* m_buttons;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QPointer<QWidget> m_memberFrame;
    QPointer<QWidget> m_taskFrame;
    bool m_memberWanted = false;
    bool m_taskWanted = false;
    bool m_requestPosted = false;
    QString m_shownMemberKey;
    QString m_shownTaskKey;
    int m_memberPage = 0;
};
