/*
 * Forwards each question the requests layer asks through RequestHost to the program's settings, a
 * free function, a dialog or the MainWindowView, and keeps no state of its own. Settings and the
 * display mode are read at the moment of the call, so no answer is cached between requests.
 */
#include "ui/main/program_request_host.h"

#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "incoming/remote_admin.h"
#include "platform/program_state.h"
#include "ui/incoming/web_form_schema_editor.h"
#include "ui/members/member_confirm_overwrite_dialog.h"

#include <QApplication>

namespace {

/// The display mode of the main window's groups page.
constexpr int kGroupsMode = 4;

}  // namespace

QString ProgramRequestHost::NeverSendDomains()
{
    return Instance<TProgramSettings>().NeverSendDomains_Automated;
}

bool ProgramRequestHost::AlwaysReadPersonalizationFieldsFromDB()
{
    return Instance<TProgramSettings>().AlwaysReadPersonalizationFieldsFromDB;
}

QString ProgramRequestHost::GenerateUserRecord(const TSmtpAddress& address, const QString& group)
{
    // The leading :: reaches the free function, which the member of the same name hides here; it
    // delivers the record through its third argument.
    QString record;
    ::GenerateUserRecord(address, group, record);
    return record;
}

bool ProgramRequestHost::IsAdminForGroup(const TSmtpAddress& address, const QString& group)
{
    return ::IsAdminForGroup(address.GetAddress(), group);
}

bool ProgramRequestHost::IsRemoteAdminAddress(const QString& address)
{
    // Without the :: this call would find the member itself and recurse without end.
    return ::IsRemoteAdminAddress(address);
}

void ProgramRequestHost::UpdateWeeklyStatsDisplay()
{
    Instance<MainWindowView>().RefreshSevenDayStatistics();
}

bool ProgramRequestHost::ShowsGroupsPage()
{
    return Instance<MainWindowView>().DisplayMode() == kGroupsMode;
}

void ProgramRequestHost::RefreshMemberView()
{
    Instance<MainWindowView>().RefreshMemberTable();
}

int ProgramRequestHost::ConfirmDuplicateMember(const QString& heading)
{
    return ShowMemberConfirmOverwrite(QApplication::activeWindow(), heading);
}

bool ProgramRequestHost::CheckEnteredAddress(TSmtpAddress& address)
{
    return ControlHasValidEmailAddress(address, false, {}, {}, true);
}

bool ProgramRequestHost::EditNewWebFormSchema(const QString& schemaName)
{
    return EditWebFormSchema(WebFormSchemaEditMode::SchemaOnly, schemaName);
}
