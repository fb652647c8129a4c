#pragma once

#include <QString>

class MainWindow;

/// The commands on members: edit, remove, block, vacation, group membership, e-mail and more.
class MemberActions {
public:
    explicit MemberActions(MainWindow& window);
    ~MemberActions();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    /// Whether the command of the named action can work now: false while the window it opens is not provided.
    bool Available(const QString& actionName) const;

    void RemoveMember();
    void BlockMember();
    void BlockDomain();
    void GroupMembership();
    void VacationModeOn();
    void VacationModeOff();
    void SetVacationExpiry();
    void UpdateEmailAddress();
    void EditMember();
    void PrintMember();
    void Replace();
    void UpdateField();
    void FindDuplicates();
    void EmailToSelection();
    void SMSToSelection();
    void NewSMS();
    void FindMemberInOutlook();
    void ExportOutlookFolder();
    void Validate();
    /// Finds the member (or, in the sending-task modes, the task) for the text and opens it.
    void QuickFind(const QString& text);

private:
    MainWindow& m_window;
};
