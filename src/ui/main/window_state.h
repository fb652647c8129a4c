#pragma once

#include <QString>

class MainWindow;

/// The main window's small state: the user's activity, the dialog bracket's window side, loading a list.
class WindowState {
public:
    explicit WindowState(MainWindow& window);
    ~WindowState();

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    void NoteUserActivity();
    void ForgetUserActivity();
    bool UserRecentlyActive() const;
    bool IsEditingMemberProperties() const;
    void EndMemberPropertiesEdit(bool ask);
    void NewFormPreparation();
    void AfterDialogDisplay(bool forceRefresh);
    void BeforeLoading();
    void AfterLoading();
    void OpenWebPage(const QString& url);
    /// The optional nodes of the mode tree: "Archived Tasks" and "Pending Double Opt-In".
    void SetArchivedTasksFolderVisible(bool visible);
    void SetPendingDoubleOptInFolderVisible(bool visible);

private:
    MainWindow& m_window;
};
