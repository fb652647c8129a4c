#pragma once

#include "exchange/import_file.h"
#include "tests/requests/request_fixture.h"

/// A list with the group "News" and the request handling connected, for the imports.
class ImportTest : public RequestTest {
protected:
    ImportTest()
    {
        news = NewGroup("News");
        StartAfresh();
    }

    /// Subscribes the lines to News, with no summary.
    int Subscribe(const QStringList& lines, ImportSummaryMode summary = ImportSummaryMode::None)
    {
        return ImportFile({.List = lines, .Group = "News", .SummaryMode = summary});
    }

    qint64 MemberCount() { return Count("SELECT COUNT(*) FROM qvn_main"); }
    qint64 GroupMemberCount(int groupId)
    {
        return Count("SELECT MemberCount FROM qvn_grps WHERE \"Index\" = ?", {groupId});
    }

    int news = -1;
};
