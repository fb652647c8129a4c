#include "store/query.h"

#include "foundation/format.h"
#include "foundation/scoped_value.h"
#include "platform/events.h"
#include "store/query_private.h"
#include "store/statement.h"

#include <QElapsedTimer>

void QueryPacer::Report(int percent)
{
    m_sinceReport.restart();
    LetEventsThrough();
    if (m_onProgress && !m_onProgress(percent))
        throw EDatabaseError(EngineError::Cancelled, "The statement was stopped and its changes were undone");
}

namespace {
using Kind = decltype(TranslatedStatement::Kind);
}  // namespace

struct Query::QueryData {
    Database& Db;
    QString Text;
    QList<Value> Params;
    QString Snapshot;  ///< The name in memory of the open result's table.
    qint64 RowsAffected = 0;
    double Seconds = 0;
    bool Running = false;  ///< Events come through while a query runs, and a handler must not start it again.

    explicit QueryData(Database& database) : Db(database) {}

    /// Raises when the query is running already.
    void RequireIdle() const
    {
        if (Running)
            throw EDatabaseError(EngineError::General, "The query is running already");
    }
    QList<TranslatedStatement> Translate() const;
    qint64 Run(const TranslatedStatement& statement, QueryPacer& pacer);
    QString NewSnapshotName() const;
};

Query::Query(Database& database) : Table(database), q(std::make_unique<QueryData>(database)) {}

Query::~Query()
{
    try {
        Close();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not throw, and closing has nothing to report.
    }
    if (!q->Snapshot.isEmpty())
        DropSnapshot(q->Db, q->Snapshot);
}

void Query::SetSql(const QString& text)
{
    Close();
    q->Text = text;
}

QString Query::Sql() const
{
    return q->Text;
}

void Query::SetParams(const QList<Value>& values)
{
    q->Params = values;
}

qint64 Query::RowsAffected() const
{
    return q->RowsAffected;
}

double Query::ExecutionSeconds() const
{
    return q->Seconds;
}

QList<TranslatedStatement> Query::QueryData::Translate() const
{
    QList<TranslatedStatement> statements = TranslateScript(Text, DatabaseDialectContext(Db, Params));
    if (statements.isEmpty())
        throw EDatabaseError(EngineError::SyntaxError, "The query holds no statement");
    return statements;
}

qint64 Query::QueryData::Run(const TranslatedStatement& statement, QueryPacer& pacer)
{
    switch (statement.Kind) {
    case Kind::Update:
    case Kind::Delete:
        if (const std::optional<qint64> changed = RunInRanges(Db, statement, pacer))
            return *changed;
        break;
    // The table functions keep the layouts and the folder's marker files, which the bare statements would not.
    case Kind::CreateTable:
        if (statement.Layout) {
            if (!(statement.IfExists && Db.TableExists(statement.TableName)))
                Db.CreateTable(*statement.Layout);
            return 0;
        }
        break;
    case Kind::DropTable:
        if (!(statement.IfExists && !Db.TableExists(statement.TableName)))
            Db.DropTable(statement.TableName);
        return 0;
    case Kind::CreateIndex:
        if (statement.Layout) {
            Db.AlterTable(*statement.Layout);
            return 0;
        }
        break;
    case Kind::DropIndex:
        if (!statement.TableName.isEmpty() && Db.TableExists(statement.TableName)) {
            TableDef layout = Db.TableLayout(statement.TableName);
            const qsizetype before = layout.Indexes.size();
            layout.Indexes.removeIf([&](const IndexDef& index) {
                return index.Name.compare(statement.Index.Name, Qt::CaseInsensitive) == 0;
            });
            if (layout.Indexes.size() == before && !statement.IfExists)
                throw EDatabaseError(EngineError::General, Format("Index '%s' not found", statement.Index.Name));
            Db.AlterTable(layout);
            return 0;
        }
        break;
    default: break;
    }
    return Db.Execute(statement.Sql, statement.Values);
}

QString Query::QueryData::NewSnapshotName() const
{
    for (int number = 1;; ++number) {
        const QString name = Format("qvn_query_%d", number);
        if (!Db.TableExists("\\Memory\\" + name))
            return name;
    }
}

void Query::OpenQuery()
{
    q->RequireIdle();
    const ScopedValue running(q->Running, true);
    Close();
    if (!q->Snapshot.isEmpty())
        DropSnapshot(q->Db, std::exchange(q->Snapshot, {}));
    QElapsedTimer timer;
    timer.start();
    const QList<TranslatedStatement> statements = q->Translate();
    if (statements.last().Kind != Kind::Select)
        throw EDatabaseError(EngineError::General, "The query's last statement gives no rows");

    QueryPacer pacer(OnProgress);
    // The statements before the SELECT are kept only when they all ran; a query that only reads locks nothing.
    if (statements.size() > 1) {
        Transaction whole(q->Db);
        for (qsizetype i = 0; i + 1 < statements.size(); ++i)
            q->RowsAffected = q->Run(statements[i], pacer);
        whole.Commit(false);
    }
    const QString name = q->NewSnapshotName();
    CopyIntoSnapshot(q->Db, statements.last(), name, pacer);
    q->Snapshot = name;
    Attach("\\Memory\\" + name);
    Open();
    q->Seconds = timer.elapsed() / 1000.0;
}

qint64 Query::ExecSql()
{
    q->RequireIdle();
    const ScopedValue running(q->Running, true);
    Close();
    QElapsedTimer timer;
    timer.start();
    const QList<TranslatedStatement> statements = q->Translate();

    // One transaction for the whole text, so that a stop or an error in any statement leaves nothing of any. Inside
    // the caller's transaction it is a savepoint of that one; on its own it is a plain transaction, which costs
    // less: a savepoint within a transaction keeps a second copy of every page that a long statement writes.
    QueryPacer pacer(OnProgress);
    qint64 changed = 0;
    Transaction whole(q->Db);
    for (const TranslatedStatement& statement : statements)
        changed = q->Run(statement, pacer);
    whole.Commit(false);

    q->RowsAffected = changed;
    q->Seconds = timer.elapsed() / 1000.0;
    return changed;
}
