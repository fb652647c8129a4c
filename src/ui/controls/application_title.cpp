#include "ui/controls/application_title.h"

#include "platform/program_state.h"

QString ApplicationTitle()
{
    return Instance<ApplicationTitleNotifier>().Title;
}

void SetApplicationTitle(const QString& title)
{
    ApplicationTitleNotifier& notifier = Instance<ApplicationTitleNotifier>();
    if (notifier.Title == title)
        return;
    notifier.Title = title;
    Q_EMIT notifier.Changed(title);
}
