#include "ui/exchange/program_mail_host.h"

#include "app/program_mail_store.h"
#include "app/program_settings.h"
#include "app/program_start.h"
#include "platform/program_state.h"
#include "ui/exchange/mail_search_window.h"

QString ProgramMailHost::ProfileName()
{
    return Instance<TProgramSettings>().ProfileName;
}

QString ProgramMailHost::ProfilePassword()
{
    return Instance<TProgramSettings>().ProfilePassword;
}

void ProgramMailHost::AskRetrieveExchangeAddresses()
{
    LifeCycle().AskRetrieveExchangeAddresses();
}

OutlookExplorer* ProgramMailHost::ActiveExplorer()
{
    return FrontSearchWindow();
}

QList<OutlookExplorer*> ProgramMailHost::Explorers()
{
    return OpenSearchWindows();
}

OutlookExplorer* ProgramMailHost::AddExplorer(const OutlookFolderObject& /*folder*/, int /*displayMode*/)
{
    return NewSearchWindow(ProgramMailStore());
}
