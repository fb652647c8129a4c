#pragma once

#include "database/tables/member_table.h"
#include "members/group_editing.h"
#include "requests/request_services.h"
#include "sending/sending_services.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_request_host.h"

/// A list with every layer below requests connected. The acknowledgement texts are their keys, so that what was
/// sent shows which text it was; the confirmation requests answer as the test sets them.
class RequestTest : public ListTest {
protected:
    struct SentAcknowledgement {
        QString Key;
        QString Text;
        bool Success = false;
        QString Address;
    };

    RequestTest()
    {
        UseListHosts();
        TestRequestHost::Use();
        ConnectSendingServices();
        UseSendingMemberHost();
        RequestServices& links = RequestLinks();
        links.GetAckString = [](const AckTextQuery& query) { return query.Key; };
        links.GetEnglishAckString = [](const AckTextQuery& query) { return "EN " + query.Key; };
        const auto record = [this](const RequestAcknowledgement& ack) {
            acknowledgements.append({ack.Key, ack.Text, ack.Success, ack.Address.GetAddress()});
        };
        links.SendSubscribeAcknowledgement = record;
        links.SendUnsubscribeAcknowledgement = record;
        links.RequestDoubleOptConfirmation = [this](const ConfirmationRequest& request) {
            confirmations.append(request.Address.GetAddress());
            return confirmation;
        };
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
    QStringList AckKeys() const
    {
        QStringList keys;
        for (const SentAcknowledgement& ack : acknowledgements)
            keys << ack.Key;
        return keys;
    }
    /// Forgets what earlier requests of a test left, so that the next one is seen alone.
    void StartAfresh()
    {
        dm.DBQV.Execute("DELETE FROM qvn_hist");
        dm.DBQV.Execute("DELETE FROM qvn_errs");
        acknowledgements.clear();
        confirmations.clear();
    }

    QList<SentAcknowledgement> acknowledgements;
    QStringList confirmations;
    ConfirmationResult confirmation = ConfirmationResult::NotApplicable;
};
