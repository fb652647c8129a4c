#pragma once

#include "sending/all_sending_profiles.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QToolButton;

/// The list of sending profiles; true when it closed with OK. Adding and editing save at once.
bool PromptToEditSendingProfiles();

/// Every profile of the accounts file, to add, edit, remove, reorder and test. It works on a copy of the list,
/// which OK writes back; adding and editing write it at once, so that the editor's own lists match it and a
/// profile made or changed is kept whatever follows.
class TdlgSendingProfiles : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSendingProfiles(QWidget* owner = nullptr);

    const TAllSendingProfilesList& Profiles() const { return m_profiles; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RefreshList();
    void UpdateButtons();
    bool SaveProfiles();
    int Selected() const;
    void Select(int index);
    void AddProfile();
    void EditProfile();
    void RemoveProfile();
    void MoveProfile(bool up);
    void SendTest();
    void Ok();

    TAllSendingProfilesList m_profiles;
    QString m_fileName;
    bool m_loaded = false;

    QListWidget* lbxSendingProfiles = nullptr;
    QPushButton* btnAddProfile = nullptr;
    QPushButton* btnEditSendingProfile = nullptr;
    QPushButton* btnRemoveProfile = nullptr;
    QToolButton* btnPromoteProfile = nullptr;
    QToolButton* btnDemoteProfile = nullptr;
    QPushButton* btnSendTest = nullptr;
};
