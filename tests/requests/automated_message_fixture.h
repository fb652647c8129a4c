/*
 * Sets up the surroundings in which automated messages can be tested from the settings to the send
 * queue. A test writes message files and switches settings, calls the code under test, then reads
 * back what reached the task table and the history table. Nothing here inspects a mail transport:
 * a message counts as sent once its row is queued. The settings are program-wide objects, so a
 * change made through the fixture is what the tested code sees.
 */
#pragma once

#include "compose/message_files.h"
#include "database/tables.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "members/group_editing.h"
#include "requests/automated_messages.h"
#include "requests/automated_messages_state.h"
#include "sending/sending_services.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/request_member_host.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_request_host.h"

#include <QFile>

/// A list with every layer connected up to the automated messages, which read the program's own Localize.txt from a
/// copy that a test may change or remove.
class AutomatedMessageTest : public ListTest {
protected:
    // One row of the send task table, copied into plain values so that a test can compare rows
    // after the table cursor has moved on.
    struct QueuedTask {
        QString Name;
        QString Subject;
        QString Body;
        QString PlainTextBody;
        QString To;
        QString Cc;
        QString Attachments;
        QString Sender;
        int TaskID = 0;
        int ProfileID = 0;
        bool TimeSensitive = false;
        DateTime NextSend;
        int Frequency = 0;
        QString HistoryText;
        int CheckUserID = 0;
        int CheckUserGroup = 0;
    };

    AutomatedMessageTest()
    {
        UseListHosts();
        ConnectSendingServices();
        UseSendingMemberHost();
        UseRequestMemberHost();
        // The folder is redirected before the copies are written, and both have to happen before a
        // test asks for a text, or the lookup would not find the copies.
        Instance<AutomatedMessageState>().ShippedFolder = Path("shipped/");
        for (const char* name : {"Localize.txt", "Template.html"})
            WriteFile(QString("shipped/") + name, ReadFile(SourcePath(QString("data/") + name)));
    }

    /// A message file in the settings folder, or at a full path.
    QString WriteMessage(const QString& file, const QString& subject, const QString& body, bool html = false,
                         const QStringList& attachments = {})
    {
        // A leading slash marks a full path, so "Modify.qvn" lands in the settings folder while
        // the path of a group's file is used as it is.
        const QString path = file.startsWith('/') ? file : GetSettingsFolder() + file;
        MessageFileContent content{.Message = MakeVtMessage({.Subject = subject, .Body = body, .HTML = html})};
        if (!attachments.isEmpty())
            content.Attachments = attachments;
        // EXPECT is used because ASSERT needs a function that returns void, and this one returns
        // the path.
        EXPECT_TRUE(SaveQVNMessageFile(path, content)) << path.toStdString();
        return path;
    }

    int NewGroup(const QString& name) { return CreateGroup({.Name = name}); }
    void SetGroupChoice(int groupId, const char* field, int choice)
    {
        // A column name cannot be bound as a parameter, so it is put into the text; the two values
        // are bound.
        dm.DBQV.Execute(QString("UPDATE qvn_grps SET \"%1\" = ? WHERE \"Index\" = ?").arg(field), {choice, groupId});
        // The UPDATE bypasses the table object, which has to reload to show the new choice.
        dm.tblGroups.Refresh();
    }

    // Rows come in the table's own order, which the tests rely on when they index the first and
    // second message.
    QList<QueuedTask> Tasks()
    {
        QList<QueuedTask> tasks;
        Table& table = dm.tblSendTasks;
        table.Refresh();
        for (table.First(); !table.Eof(); table.Next())
            tasks.append({.Name = table.Get(SendTask::TaskName),
                          .Subject = table.Get(SendTask::Subject),
                          .Body = table.Get(SendTask::Body),
                          .PlainTextBody = table.Get(SendTask::PlainTextBody),
                          .To = table.Get(SendTask::SendCustomToRecip),
                          .Cc = table.Get(SendTask::SendCustomCCRecip),
                          .Attachments = table.Get(SendTask::Attachments),
                          .Sender = table.Get(SendTask::MessageSender),
                          .TaskID = table.Get(SendTask::TaskID),
                          .ProfileID = table.Get(SendTask::SendMethod),
                          .TimeSensitive = table.Get(SendTask::TimeSensitive),
                          .NextSend = table.Get(SendTask::NextSend),
                          .Frequency = table.Get(SendTask::Frequency),
                          .HistoryText = table.Get(SendTask::SchedMsgHistoryText),
                          .CheckUserID = table.Get(SendTask::CheckUserID),
                          .CheckUserGroup = table.Get(SendTask::CheckUserGroup)});
        return tasks;
    }

    /// The history of the messages, without the rows that creating groups and members wrote.
    QList<int> HistoryCodes()
    {
        QList<int> codes;
        const QString text = dm.DBQV
                                 .QueryValue("SELECT group_concat(HistoryCode, ',') FROM (SELECT HistoryCode FROM "
                                             "qvn_hist WHERE HistoryCode NOT IN (1008, 9013) ORDER BY \"Index\")")
                                 .AsString();
        // Without SkipEmptyParts an empty history would split into one empty part and yield the
        // code 0 instead of an empty list.
        for (const QString& code : text.split(',', Qt::SkipEmptyParts))
            codes << code.toInt();
        return codes;
    }

    TAutomatedMessages& automated = Instance<TAutomatedMessages>();
    TDoubleOptInSettings& doubleOpt = Instance<TDoubleOptInSettings>();
};
