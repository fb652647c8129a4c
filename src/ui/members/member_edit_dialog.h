#pragma once

#include "requests/member_editor.h"

#include <QDialog>
#include <QHash>

class FormPlacement;
class QAction;
class Ribbon;
class RibbonGroup;
class TfraMemberProperties;

/// The results of the member edit window besides Accepted and Rejected, which its caller acts on once it is gone.
enum MemberEditResultCode : int {
    kMemberEditSaved = 1,
    kMemberEditCancelled = 2,
    kMemberEditResend = 1000,
    kMemberEditFindRecipients = 1002,
    kMemberEditEmail = 7001,
    kMemberEditSms = 7002,
    kMemberEditPhone = 7003,
    kMemberEditDeleted = 7009,
};

/// The modal window in which the user edits one member, creates a new one or prints a member record.
class TdlgMemberEdit : public QDialog {
public:
    explicit TdlgMemberEdit(QWidget* owner = nullptr);
    ~TdlgMemberEdit() override;

    void SetEditMode(MemberEditor::Mode mode);
    void SetPrintAndClose(bool print) { m_print = print; }
    bool WasSaved() const;
    TfraMemberProperties& Frame() const { return *m_frame; }
    QAction* Action(const QString& name) const { return m_actions.value(name); }

    /// Loads the member (or a blank one) and shows the window's state; exec() calls it.
    void Prepare();
    int exec() override;
    void UpdateActions();

protected:
    void done(int result) override;

private:
    QAction* MakeAction(const QString& name, const QString& caption, const QString& hint, std::function<void()> run);
    void BuildRibbon();
    void SetCaption(const QString& caption);
    void LoadCurrentMember(bool closeWhenEmpty);
    void Step(bool next);
    void SaveAndClose(int result);
    void DeleteMember();
    void CreateGroup();
    void EditGroups();
    void PageChanged(int page);
    bool CanClose();

    TfraMemberProperties* m_frame;
    Ribbon* m_ribbon;
    FormPlacement* m_placement;
    QHash<QString, QAction*> m_actions;
    QHash<QString, RibbonGroup*> m_groups;
    bool m_print = false;
    bool m_prepared = false;
    bool m_closing = false;
    int m_result = kMemberEditCancelled;
};
