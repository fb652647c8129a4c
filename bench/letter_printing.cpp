// Printing to a PDF file from the letter and label editor: labels for 10,000 members against labels for 1,000, and
// letters for 1,000 against letters for 100. A run prints sheet by sheet and letter by letter in one job, so ten
// times the recipients may take at most fifteen times as long: the mark is that no part of the run grows faster
// than the recipients.
//
//     bench_letter_printing [labels] [letters]     10,000 labels and 1,000 letters unless given.

#include "ui/letters/letter_printing.h"

#include "bench/support/bench.h"
#include "compose/letter_document.h"
#include "database/data_module.h"
#include "database/schema_update.h"
#include "store/database.h"
#include "tests/support/list_hosts.h"
#include "tests/support/test_member_host.h"
#include "ui/letters/label_sheet_panel.h"
#include "ui/letters/word_processor.h"
#include "ui/sending/send_recipients_dialog.h"

#include <QApplication>
#include <QPrinter>
#include <QTextCursor>

#include <cstdio>
#include <cstdlib>

namespace {

void FillList(Database& database, qint64 members)
{
    Transaction transaction(database);
    database.Execute(QString(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO "qvn_main" ("Email", "FullName", "FirstName", "Address", "City", "RecordDate")
        SELECT 'member' || i || '@example.org', 'Member ' || i, 'Member', i || ' High Street', 'Leeds',
               '2024-01-01 10:00:00.000' FROM n)")
                         .arg(members));
    transaction.Commit();
}

/// The seconds that printing for every member of a new list of that size takes.
double Print(const QString& folder, qint64 members, bool labels)
{
    CreateOrAlterAllTables({.Folder = folder});
    TdmQV& dm = dmQV();
    dm.DBQV.Open({.Folder = folder});
    FillList(dm.DBQV, members);
    // The cursors are opened only once the rows are in.
    for (Table* table : dm.ListCursors())
        table->Open();
    dm.tblMain.SetIndexName("ByEmail");
    dm.DatabaseOpen = true;

    double seconds = 0;
    {
        // This block ends before the tables are closed, so the objects that work on the list are
        // gone by then. They are destroyed in reverse order, the printing first, as it was given
        // all the others.
        QWidget window;
        WordProcessor editor;
        QTextCursor body(&editor.Letter().Body());
        if (labels) {
            // A label has three lines, each a single merge field, so every label differs and has
            // to be merged from its own member.
            InsertMergeField(body, "%FullName%");
            body.insertBlock();
            InsertMergeField(body, "%Address%");
            body.insertBlock();
            InsertMergeField(body, "%City%");
        } else {
            body.insertText("Dear ");
            InsertMergeField(body, "%FullName%");
            body.insertText(",\n");
            for (int paragraph = 0; paragraph < 12; ++paragraph)
                body.insertText("The spring meeting of the list is on Friday, in the hall beside the library, at "
                                "seven in the evening. Members and their guests are welcome.\n");
        }
        TdlgSendRecipients recipients;
        recipients.Chooser().Window.Displayed = [] { return DisplayedMembers{}; };
        recipients.Chooser().Window.GridBound = [] { return true; };
        recipients.SetRecipientType(RecipientType::Letter);
        LetterEditorState state{.Labels = labels};
        // Stays empty for letters, and the printing then gets a null panel. For labels this
        // pointer owns the panel and the printing is handed only its address, so it must be
        // declared before the printing.
        std::unique_ptr<LabelSheetPanel> panel;
        if (labels) {
            panel = std::make_unique<LabelSheetPanel>(editor);
            panel->Load(false, "", "");
        }
        LetterPrinting printing(window, editor, recipients, state, panel.get());
        printing.CollectLetterFields();
        // Taken after the recipient type is set and before the timing starts, so that counting the
        // recipients here is no part of the result.
        state.RecipientCount = recipients.Chooser().GetRecipientCount();
        printing.Printer().setOutputFormat(QPrinter::PdfFormat);
        printing.Printer().setOutputFileName(folder + "out.pdf");
        seconds = Seconds([&] {
            const LetterPrintRun all{.Test = true};
            // A run that reports failure ends the program, so that its time can never be mistaken
            // for a result.
            if (!(labels ? printing.PrintLabels(all) : printing.PrintLetters(all)))
                std::abort();
        });
    }

    // Undoes the opening in reverse, which leaves the shared data module free to open the next
    // list.
    dm.DatabaseOpen = false;
    for (Table* table : dm.ListCursors())
        table->Close();
    dm.DBQV.Close();
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    const qint64 labels = argc > 1 ? std::atoll(argv[1]) : 10'000;
    const qint64 letters = argc > 2 ? std::atoll(argv[2]) : 1'000;
    // Qt picks its platform when the application object is made, so this must come first. With it
    // the program needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchHome home;
    QApplication application(argc, argv);
    UseListHosts();
    TestMemberHost::Use();

    // Each run has a folder of its own and so starts from a new list.
    const double fewLabels = Print(home.Path("labels-small/"), labels / 10, true);
    const double manyLabels = Print(home.Path("labels-large/"), labels, true);
    std::printf("Labels: %lld in %.2f s, %lld in %.2f s\n", static_cast<long long>(labels / 10), fewLabels,
                static_cast<long long>(labels), manyLabels);
    // The reference is ten times the small run, so a ratio of 1 means growth in step with the
    // recipients. If 1,000 labels take 0.4 s, the reference for 10,000 is 4 s and the mark is 6 s.
    Report({.Name = QString("Labels for %1 members against ten times those for a tenth").arg(labels),
            .Seconds = manyLabels,
            .ReferenceSeconds = 10 * fewLabels,
            .AtMost = 1.5});

    // The letters follow the same scheme, by default with 100 and 1,000 members.
    const double fewLetters = Print(home.Path("letters-small/"), letters / 10, false);
    const double manyLetters = Print(home.Path("letters-large/"), letters, false);
    std::printf("Letters: %lld in %.2f s, %lld in %.2f s\n", static_cast<long long>(letters / 10), fewLetters,
                static_cast<long long>(letters), manyLetters);
    Report({.Name = QString("Letters for %1 members against ten times those for a tenth").arg(letters),
            .Seconds = manyLetters,
            .ReferenceSeconds = 10 * fewLetters,
            .AtMost = 1.5});
    return 0;
}
