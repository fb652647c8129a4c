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
// one is provided its standby stands in, and the panel never shows for its modes.

class NoMemberPropertiesFrame;

/// The member-properties frame: the current member's record, in pages, editable in place.
class MemberPropertiesFrame {
public:
    using Standby = NoMemberPropertiesFrame;

    virtual ~MemberPropertiesFrame() = default;
    virtual bool Provided() const = 0;
    /// Makes the frame inside parent. changed runs when the user changes the shown member, so that the panel offers
    /// Save and Cancel.
    virtual QWidget* Create(QWidget* parent, std::function<void()> changed) = 0;
    /// Holds edits that are not saved yet.
    virtual bool IsEditing() const = 0;
    /// An in-place editor of one of its grids, or a writable edit, has the focus.
    virtual bool HasActiveEditControl() const = 0;
    /// False when the save was refused: a check failed, or the user declined.
    virtual bool SaveMember() = 0;
    virtual int ActivePage() const = 0;
    /// Turns to the page that was active when the last member was shown.
    virtual void RestoreLastPage(int page) = 0;
    virtual void SetEditingEnabled(bool enabled) = 0;
    /// Shows the current member of the members cursor.
    virtual void LoadCurrentMember() = 0;
};

/// No member-properties frame: the panel never shows for the member modes, and nothing is ever being edited.
class NoMemberPropertiesFrame : public MemberPropertiesFrame {
public:
    bool Provided() const override { return false; }
    QWidget* Create(QWidget* /*parent*/, std::function<void()> /*changed*/) override { return nullptr; }
    bool IsEditing() const override { return false; }
    bool HasActiveEditControl() const override { return false; }
    bool SaveMember() override { return true; }
    int ActivePage() const override { return 0; }
    void RestoreLastPage(int /*page*/) override {}
    void SetEditingEnabled(bool /*enabled*/) override {}
    void LoadCurrentMember() override {}
};

class NoTaskPropertiesFrame;

/// The sending-task properties frame.
class TaskPropertiesFrame {
public:
    using Standby = NoTaskPropertiesFrame;

    virtual ~TaskPropertiesFrame() = default;
    virtual bool Provided() const = 0;
    virtual QWidget* Create(QWidget* parent, std::function<void()> changed) = 0;
    virtual void SetEditingEnabled(bool enabled) = 0;
    /// Shows the current task of the task display cursor.
    virtual void LoadCurrentTask() = 0;
};

/// No task-properties frame: the panel never shows for the sending-task modes.
class NoTaskPropertiesFrame : public TaskPropertiesFrame {
public:
    bool Provided() const override { return false; }
    QWidget* Create(QWidget* /*parent*/, std::function<void()> /*changed*/) override { return nullptr; }
    void SetEditingEnabled(bool /*enabled*/) override {}
    void LoadCurrentTask() override {}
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
