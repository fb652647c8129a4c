#include "ui/controls/application_title.h"

namespace {

QString& StoredTitle()
{
    static QString title = QStringLiteral("Quorvane");
    return title;
}

}  // namespace

QString ApplicationTitle()
{
    return StoredTitle();
}

void SetApplicationTitle(const QString& title)
{
    if (StoredTitle() == title)
        return;
    StoredTitle() = title;
    Q_EMIT ApplicationTitleNotifier::Instance().Changed(title);
}

ApplicationTitleNotifier& ApplicationTitleNotifier::Instance()
{
    static ApplicationTitleNotifier notifier;
    return notifier;
}
