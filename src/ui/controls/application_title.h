#pragma once

#include <QObject>
#include <QString>

/// The program's title: the main window's caption, or while a progress display runs its percentage ("Quorvane
/// (Sending - 25%)"). The task bar shows it with the main window. It is kept apart from the windows' own titles, so
/// that the title of every other window reads as its caption alone.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

/// Tells of each change of the program's title.
class ApplicationTitleNotifier : public QObject {
    Q_OBJECT
public:
    static ApplicationTitleNotifier& Instance();

Q_SIGNALS:
    void Changed(const QString& title);
};
