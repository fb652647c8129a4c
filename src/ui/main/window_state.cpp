#include "ui/main/window_state.h"

#include "ui/main/main_window.h"
#include "ui/main/mode_tree.h"

WindowState::WindowState(MainWindow& window) : m_window(window) {}
WindowState::~WindowState() = default;

void WindowState::Build() {}  // PENDING

void WindowState::NoteUserActivity() {}    // PENDING
void WindowState::ForgetUserActivity() {}  // PENDING
bool WindowState::UserRecentlyActive() const
{
    return false;
}  // PENDING
bool WindowState::IsEditingMemberProperties() const
{
    return false;
}  // PENDING
void WindowState::EndMemberPropertiesEdit(bool /*ask*/) {}      // PENDING
void WindowState::NewFormPreparation() {}                       // PENDING
void WindowState::AfterDialogDisplay(bool /*forceRefresh*/) {}  // PENDING
void WindowState::BeforeLoading() {}                            // PENDING
void WindowState::AfterLoading() {}                             // PENDING
void WindowState::OpenWebPage(const QString& /*url*/) {}        // PENDING
void WindowState::SetArchivedTasksFolderVisible(bool visible)
{
    m_window.Tree().SetOptionalNodeShown(dmArchivedTasks, visible);
}  // PENDING
void WindowState::SetPendingDoubleOptInFolderVisible(bool visible)
{
    m_window.Tree().SetOptionalNodeShown(dmPendingDoubleOptIn, visible);
}  // PENDING
