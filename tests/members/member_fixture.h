/*
 * Lets tests add members through dm.tblMain and read the history back through a separate cursor on
 * the same database. The constructor connects the hosts before a derived fixture or test body
 * runs, so derived constructors can already add members.
 */
#pragma once

#include "database/tables.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"

/// A new list with the members layer connected, and ways to add members and read back their history.
class MemberTest : public ListTest {
protected:
    struct HistoryRow {
        int memberId = 0;
        QString address;
        int code = 0;
        int detailId = 0;
        QString detail;
        bool operator==(const HistoryRow&) const = default;
        // GoogleTest finds this by argument-dependent lookup and prints readable rows when a
        // comparison fails.
        friend void PrintTo(const HistoryRow& row, std::ostream* out)
        {
            *out << "{" << row.memberId << ", " << row.address.toStdString() << ", " << row.code << ", " << row.detailId
                 << ", " << row.detail.toStdString() << "}";
        }
    };

    MemberTest()
    {
        UseListHosts();
    }

    // Returns the ID of the posted row. A test whose calls work on the current member should place
    // the cursor itself, by FindId or Locate, and not count on where Post leaves it.
    int AddMember(const QString& email, const QString& name = {})
    {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::FullName, name);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    /// Every history row, oldest first.
    QList<HistoryRow> History()
    {
        QList<HistoryRow> rows;
        Table history(dm.DBQV, "qvn_hist");
        history.Open();
        for (history.First(); !history.Eof(); history.Next())
            rows.append({history.Get(History::UserID), history.Get(History::Email), history.Get(History::HistoryCode),
                         history.Get(History::DetailID), history.Get(History::Detail)});
        return rows;
    }

    QList<int> HistoryCodes()
    {
        QList<int> codes;
        for (const HistoryRow& row : History())
            codes.append(row.code);
        return codes;
    }
};
