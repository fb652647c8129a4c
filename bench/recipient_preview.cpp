// The recipient chooser and the recipient preview of the message window over a million members against the same
// windows over a thousand: opening the chooser with its count, and opening the preview on the first recipient and
// stepping to the last one and back. Each may take at most three times as long as over a thousand members, plus one
// SQL count of the members.
//
//     bench_recipient_preview [rows]     1,000,000 rows unless given.

#include "bench/support/bench.h"
#include "database/data_module.h"
#include "database/schema_update.h"
#include "foundation/settings/database_settings.h"
#include "store/database.h"
#include "tests/support/list_hosts.h"
#include "tests/support/test_member_host.h"
#include "ui/sending/preview_dialog.h"
#include "ui/sending/send_recipients_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

namespace {

// Every timing below takes this many runs, so the dialogs and the plain count they are set against
// are measured alike.
constexpr int kRuns = 5;

void FillList(Database& database, qint64 members)
{
    Transaction transaction(database);
    database.Execute(QString(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO "qvn_main" ("Email", "FullName", "FirstName", "RecordDate")
        SELECT 'member' || i || '@example.org', 'Member ' || i, 'Member', '2024-01-01 10:00:00.000' FROM n)")
                         .arg(members));
    transaction.Commit();
}

// Seconds for each measured step. Count is the bare SQL count over the same members, from which
// main() derives the extra time a dialog is allowed.
struct Figures {
    double Chooser = 0;
    double Preview = 0;
    double Count = 0;
};

// Works on the one data module that dmQV() returns, so calls must follow one another, and each
// leaves the tables and the database closed for the next. Each call needs a folder of its own,
// because FillList only adds rows to what is there.
Figures Measure(const QString& folder, qint64 members)
{
    CreateOrAlterAllTables({.Folder = folder});
    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = folder});
    std::printf("Filling %lld members: %.1f s\n", static_cast<long long>(members),
                Seconds([&] { FillList(dm.DBQV, members); }));
    for (Table* table : dm.ListCursors())
        table->Open();
    dm.tblMain.SetIndexName("ByEmail");
    dm.DatabaseOpen = true;

    Figures figures;
    // The dialog is built and destroyed inside the timed function, so each run pays for a fresh
    // one. show() leaves painting to the event loop, and without processEvents() that work would
    // be missing from the figure.
    figures.Chooser = BestSeconds(kRuns, [] {
        TdlgSendRecipients dialog;
        dialog.SetRecipientMode(RecipientChoice::AllMembers);
        dialog.show();
        QApplication::processEvents();
        dialog.Chooser().GetRecipientCountEstimate();
    });
    // Made outside the timed function, so that its construction isn't charged to the preview. It
    // has to outlive every preview, which is given its chooser.
    TdlgSendRecipients recipients;
    PreviewSetup setup{.Fields = {"%FullName%"},
                       .Personalize = true,
                       .Message = MakePlainVtMessage("News for %FullName%", "Dear %FullName%,"),
                       .SenderText = "The List <list@example.org>"};
    figures.Preview = BestSeconds(kRuns, [&] {
        TdlgPreview preview(recipients.Chooser());
        preview.SetupPreview(setup);
        preview.show();
        QApplication::processEvents();
        // The buttons are looked up by object name, so renaming one in the dialog makes
        // findChild() return null here. click() does nothing on a disabled button.
        preview.findChild<QToolButton*>("btnLast")->click();
        preview.findChild<QToolButton*>("btnFirst")->click();
    });
    figures.Count = BestSeconds(kRuns, [&] { dm.DBQV.QueryValue("SELECT COUNT(*) FROM qvn_main"); });

    dm.DatabaseOpen = false;
    for (Table* table : dm.ListCursors())
        table->Close();
    dm.DBQV.Close();
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    // Has to be set before the QApplication is constructed, since that is when Qt picks its
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchHome home;
    QApplication application(argc, argv);
    UseListHosts();
    TestMemberHost::Use();
    Instance<TDatabaseSettings>().OnlyInsertEmailEntries = false;

    const Figures small = Measure(home.Path("small/"), 1000);
    const Figures large = Measure(home.Path("large/"), rows);
    // Adding a third of the count to the reference turns the limit of 3 into three times the small
    // figure plus one whole count. With 0.10 s small and a count of 0.06 s the reference is 0.12 s
    // and the limit 0.36 s.
    const auto report = [&](const char* name, double smallSeconds, double largeSeconds) {
        Report({.Name = QString("%1, %2 members against 1000 and a count / 3").arg(name).arg(rows),
                .Seconds = largeSeconds,
                .ReferenceSeconds = smallSeconds + large.Count / 3,
                .AtMost = 3});
    };
    report("The recipient chooser with its count", small.Chooser, large.Chooser);
    report("The preview, first and last recipient", small.Preview, large.Preview);
    return 0;
}
