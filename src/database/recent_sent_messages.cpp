#include "database/recent_sent_messages.h"

#include "database/change_reasons.h"
#include "database/data_module.h"
#include "database/tables/send_log_table.h"
#include "foundation/format.h"
#include "foundation/text.h"

#include <functional>

namespace {

/// Walks the send log from its last row backwards until visit says stop, and comes back to the row that was current.
void WalkSendLogBackwards(const std::function<bool(Table& log)>& visit)
{
    Table& log = dmQV().tblSendLog;
    if (!log.Active())
        return;
    const Bookmark current = log.GetBookmark();
    log.SetFiltered(false);
    log.SetIndexName({});
    for (log.Last(); !log.Bof() && !log.IsEmpty(); log.Prior()) {
        if (!visit(log))
            break;
        if (log.RecNo() <= 1)
            break;
    }
    if (current.IsValid())
        log.GotoBookmark(current);
}

}  // namespace

QList<RecentSentMessage> RecentAdminMessages(int taskType)
{
    QList<RecentSentMessage> items;
    QString lastSubject;
    WalkSendLogBackwards([&](Table& log) {
        const QString subject = log.Get(SendLog::Subject);
        if (log.Get(SendLog::ExtraInt) != taskType || subject.isEmpty() || subject == lastSubject ||
            !log.Get(SendLog::SenderIsAdmin))
            return true;
        lastSubject = subject;
        items.append({.Title = ShortenText(subject, 30, true),
                      .Subject = subject,
                      .RecordNumber = log.RecNo(),
                      .ImageIndex = taskType == 2   ? 2
                                    : taskType == 3 ? 4
                                                    : 1});
        return items.size() < 10;
    });
    return items;
}

void ListRecentSentMessages(QStringList& list)
{
    list.clear();
    WalkSendLogBackwards([&](Table& log) {
        const QString subject = log.Get(SendLog::Subject);
        if (subject.isEmpty())
            return true;
        const QString tag = HistoryDetailTagOf(log.Get(SendLog::SenderIsAdmin), log.Get(SendLog::ExtraInt));
        list << Format("%s       %s%s%s", subject, tag, log.Get(SendLog::Index), "]");
        return list.size() < 50;
    });
    if (list.isEmpty())
        list << QStringLiteral("No sent messages found");
}
