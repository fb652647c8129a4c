#pragma once

#include "compose/message_files.h"
#include "database/tables/member_table.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "members/group_editing.h"
#include "members/history_codes.h"
#include "requests/request_services.h"
#include "sending/sending_services.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_request_host.h"

#include <QFile>

/// A list with every layer below requests connected, with the program's own acknowledgements and confirmation
/// requests. Every acknowledgement text is its key, and the list's acknowledgement files hold nothing but the text,
/// so that a queued acknowledgement shows which text it was; the confirmation requests answer as the test sets them.
class RequestTest : public ListTest {
protected:
    struct SentAcknowledgement {
        QString Key;
        QString Text;
        QString Task;
    };

    RequestTest()
    {
        UseListHosts();
        TestRequestHost::Use();
        ConnectSendingServices();
        UseSendingMemberHost();
        QByteArray texts = "[English]\r\n";
        const QString shipped = QString::fromUtf8(ReadFile(SourcePath("data/Localize.txt")));
        const qsizetype english = shipped.indexOf("[English]");
        for (const QString& line : shipped.mid(english + 9).split('\n')) {
            if (line.startsWith('['))
                break;
            const qsizetype equals = line.indexOf('=');
            if (equals > 0 && !line.startsWith(';'))
                texts += (line.left(equals) + '=' + line.left(equals) + "\r\n").toUtf8();
        }
        WriteFile(GetSettingsFolder() + "Localize.txt", texts);
        TAutomatedMessages& messages = Instance<TAutomatedMessages>();
        messages.SubAcknowledgement = messages.UnsubAcknowledgement = true;
        for (const char* file : {"Subscribe.qvn", "Unsubscribe.qvn"})
            SaveQVNMessageFile(GetSettingsFolder() + file, "Acknowledgement", "%Result%", {}, false);
    }

    /// How the confirmation requests of double opt-in and opt-out answer: NotApplicable when the list asks for none,
    /// Sent when it sends them, Failed when their message file is missing.
    void AnswerConfirmations(ConfirmationResult answer)
    {
        TDoubleOptInSettings& doubleOpt = Instance<TDoubleOptInSettings>();
        doubleOpt.SubscribeDoubleOptIn = doubleOpt.UnsubscribeDoubleOptIn = answer != ConfirmationResult::NotApplicable;
        for (const char* file : {"Default_SubDoubleOpt.qvn", "Default_UnsubDoubleOpt.qvn"}) {
            if (answer == ConfirmationResult::Sent)
                SaveQVNMessageFile(GetSettingsFolder() + file, "Please confirm", "Confirm", {}, false);
            else
                QFile::remove(GetSettingsFolder() + file);
        }
    }

    int NewGroup(const QString& name, bool locked = false) { return CreateGroup({.Name = name, .Locked = locked}); }

    qint64 Count(const QString& sql, const QList<Value>& values = {})
    {
        return dm.DBQV.QueryValue(sql, values).AsInteger();
    }
    qint64 Members(const QString& address)
    {
        return Count("SELECT COUNT(*) FROM qvn_main WHERE lower(Email) = lower(?)", {address});
    }
    qint64 Memberships(const QString& address, int groupId)
    {
        return Count("SELECT COUNT(*) FROM qvn_link l JOIN qvn_main m ON m.\"Index\" = l.UserID WHERE "
                     "lower(m.Email) = lower(?) AND l.GroupID = ?",
                     {address, groupId});
    }
    QList<int> Codes(const QString& sql)
    {
        QList<int> codes;
        const QString text = dm.DBQV.QueryValue("SELECT group_concat(c, ',') FROM (" + sql + ")").AsString();
        for (const QString& code : text.split(',', Qt::SkipEmptyParts))
            codes << code.toInt();
        return codes;
    }
    QList<int> HistoryCodes() { return Codes("SELECT HistoryCode AS c FROM qvn_hist ORDER BY \"Index\""); }
    QList<int> FailureCodes() { return Codes("SELECT FailureCode AS c FROM qvn_errs ORDER BY \"Index\""); }
    /// The acknowledgements queued since the test began or started afresh, in their order.
    QList<SentAcknowledgement> Acknowledgements()
    {
        QList<SentAcknowledgement> sent;
        const QString rows =
            dm.DBQV
                .QueryValue("SELECT group_concat(TaskName || char(30) || Body, char(31)) FROM (SELECT "
                            "TaskName, Body FROM qvn_task WHERE rowid > ? AND (TaskName GLOB 'Subscribe "
                            "Acknowledgement to *' OR TaskName GLOB 'Unsubscribe Acknowledgement to *') "
                            "ORDER BY rowid)",
                            {tasksBefore})
                .AsString();
        for (const QString& row : rows.split(QChar(31), Qt::SkipEmptyParts)) {
            const QString text = row.section(QChar(30), 1);
            sent.append({.Key = text.section("\r\n", 0, 0), .Text = text, .Task = row.section(QChar(30), 0, 0)});
        }
        return sent;
    }
    QStringList AckKeys()
    {
        QStringList keys;
        for (const SentAcknowledgement& ack : Acknowledgements())
            keys << ack.Key;
        return keys;
    }
    /// The addresses asked to confirm a request since the test began or started afresh.
    QStringList Confirmations()
    {
        return dm.DBQV
            .QueryValue("SELECT group_concat(Email, char(31)) FROM (SELECT Email FROM qvn_opts WHERE rowid > ? "
                        "ORDER BY rowid)",
                        {pendingBefore})
            .AsString()
            .split(QChar(31), Qt::SkipEmptyParts);
    }
    /// Forgets what earlier requests of a test left, so that the next one is seen alone.
    void StartAfresh()
    {
        dm.DBQV.Execute("DELETE FROM qvn_hist");
        dm.DBQV.Execute("DELETE FROM qvn_errs");
        tasksBefore = Count("SELECT COALESCE(MAX(rowid), 0) FROM qvn_task");
        pendingBefore = Count("SELECT COALESCE(MAX(rowid), 0) FROM qvn_opts");
    }

    qint64 tasksBefore = 0;
    qint64 pendingBefore = 0;
};
