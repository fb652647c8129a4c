#pragma once

#include "exchange/import_file.h"
#include "foundation/processing_summary.h"
#include "tests/requests/request_fixture.h"
#include "tests/support/test_exchange_host.h"

/// Keeps what the processing summary was asked to show, and answers as set.
class RecordedSummary : public ProcessingSummaryView {
public:
    struct Shown {
        QString Heading;
        QStringList Lines;
        bool AskContinue = false;
        bool ShowCheckBox = false;
    };
    QList<Shown> Summaries;
    bool Answer = true;

    bool ShowSummary(const QString& heading, const QStringList& sortedLines, bool askContinue,
                     bool showCheckBox) override
    {
        Summaries.append({heading, sortedLines, askContinue, showCheckBox});
        return Answer;
    }
};

/// A list with the group "News" and the request handling connected, for the imports.
class ImportTest : public RequestTest {
protected:
    ImportTest()
    {
        TestExchangeHost::Use();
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
    RecordedSummary& summary = Provide<ProcessingSummaryView, RecordedSummary>();
};
