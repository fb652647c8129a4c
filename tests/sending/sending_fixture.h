#pragma once

#include "database/tables.h"
#include "foundation/format.h"
#include "members/member_history.h"
#include "platform/program_state.h"
#include "sending/recipient_table.h"
#include "sending/sending_services.h"
#include "store/table.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/sending_member_host.h"
#include "tests/support/test_sending_host.h"

#include <QFileInfo>

/// A new list with the members and sending layers connected, and ways to fill the members, the removed addresses and
/// a recipient table.
class SendingTest : public ListTest {
protected:
    TestSendingHost& host = TestSendingHost::Use();

    SendingTest()
    {
        UseListHosts();
        ConnectSendingServices();
        UseSendingMemberHost();
    }

    ~SendingTest() override { CloseSendMailTable(false); }

    /// The members' notes of the administrator's mailings.
    int Notes() { return dm.DBQV.QueryValue("SELECT count(*) FROM qvn_hist WHERE HistoryCode=6005").AsInt(); }

    struct NewMember {
        QString Email;
        QString Name;
        QString Mobile;
        bool Vacation = false;
        DateTime AdminSentDate;
        QString Address;
        QString City;
    };

    int AddMember(const NewMember& member)
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, member.Email);
        dm.tblMain.Set(Member::FullName, member.Name);
        dm.tblMain.Set(Member::Mobile, member.Mobile);
        dm.tblMain.Set(Member::MobileRaw, member.Mobile);
        dm.tblMain.Set(Member::Vacation, member.Vacation);
        if (member.Vacation)
            dm.tblMain.Set(Member::VacationSince, kTestTime.AddDays(-1));
        if (!member.AdminSentDate.IsZero())
            dm.tblMain.Set(Member::AdminSentDate, member.AdminSentDate);
        dm.tblMain.Set(Member::Address, member.Address);
        dm.tblMain.Set(Member::City, member.City);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    void AddRemoved(const QString& email, int group, std::optional<bool> bounce, DateTime date = {})
    {
        dm.tblRemoved.Append();
        dm.tblRemoved.Set(Removed::Email, email);
        dm.tblRemoved.Set(Removed::WasInGroup, group);
        if (bounce)
            dm.tblRemoved.Set(Removed::WasBounce, *bounce);
        dm.tblRemoved.Set(Removed::Date, date.IsZero() ? kTestTime.AddDays(-1) : date);
        dm.tblRemoved.Post();
    }

    /// A new recipient table, open in the data module.
    QString OpenNewRecipientTable()
    {
        const QString file = CreateOrLoadSendMailTable({});
        EXPECT_FALSE(file.isEmpty());
        return file;
    }

    void AddRecipient(const QString& email, int status = 0, int batch = 0, const QString& name = {})
    {
        Table& rows = *dm.tblSendList;
        rows.Append();
        rows.Set(SendList::Email, email);
        rows.Set(SendList::FullName, name);
        rows.Set(SendList::SendStatus, status);
        rows.Set(SendList::BatchID, batch);
        rows.Post();
    }

    /// Address and status of every row, in table order.
    QList<std::pair<QString, int>> Recipients()
    {
        QList<std::pair<QString, int>> rows;
        Table list(dm.SendListDB, SendListTableName());
        list.Open();
        for (list.First(); !list.Eof(); list.Next())
            rows.append({list.Get(SendList::Email), list.Get(SendList::SendStatus)});
        return rows;
    }

    QStringList RecipientAddresses()
    {
        QStringList addresses;
        for (const auto& [address, status] : Recipients())
            addresses << address;
        return addresses;
    }

    int HistoryRowCount() { return dm.DBQV.QueryValue("SELECT count(*) FROM qvn_hist").AsInt(); }
};
