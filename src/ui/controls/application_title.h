#pragma once

#include <QObject>
#include <QString>

/// The program's title: the main window's caption, or while a progress display runs its percentage ("Quorvane
/// (Sending - 25%)"). The task bar shows it with the main window. It is kept apart from the windows' own titles, so
/// that the title of every other window reads as its caption alone.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

/// The program's title and the signal of its changes; Instance<ApplicationTitleNotifier>(), so that a fresh program
/// starts with the plain title.
class ApplicationTitleNotifier : public QObject {
    Q_OBJECT
public:
    QString Title = QStringLiteral("Quorvane");

Q_SIGNALS:
    void Changed(const QString& title);
};
