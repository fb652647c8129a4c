/*
 * Tests the dialogs that export and print the member list. A dialog takes its offers from the main
 * window's display mode and selection, and its defaults from the settings file, so the tests set
 * these before they build it. Accepting first checks the input, then hands a MemberListExport to
 * the installed exporter. In most tests that is a recorder, whose runs show what the dialog asked
 * for; the tests that need real output install the file exporter and read the text or PDF it
 * writes. The fixture's clock and progress hook let a test cancel work at a chosen step.
 */
#include "app/program_start.h"
#include "database/tables.h"
#include "foundation/ini_file.h"
#include "foundation/progress.h"
#include "foundation/settings_folder.h"
#include "members/batch_operations.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/support/pdf_reader.h"
#include "tests/ui/support/window_driver.h"
#include "ui/controls/link_label.h"
#include "ui/exchange/export_dialog.h"
#include "ui/exchange/print_dialog.h"
#include "ui/main/display_mode.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTest>

namespace {

/// The main window as the dialogs see it: a display mode and a number of selected rows.
class ShownWindow : public WindowlessView {
public:
    int Mode = dmAllMembers;
    // Only a number, while the ids come from the fixture's selection. A test that changes one
    // without the other would show the dialogs a state that cannot occur, so Select() sets both.
    int Selected = 0;

    int DisplayMode() override { return Mode; }
    int SelectedMemberCount() override { return Selected; }
};

/// Records the dialogs' runs in place of running them.
class RecordedExports : public MemberListExporter {
public:
    // Keeps a reference to the fixture's list, so the runs can still be read when the dialog is
    // gone.
    explicit RecordedExports(QList<MemberListExport>& runs) : m_runs(runs) {}
    bool Run(const MemberListExport& run) override
    {
        // The run is copied, but a pointer in it, such as Printer, still refers to the original
        // object. Returning true lets the dialog finish as after a successful export.
        m_runs.append(run);
        return true;
    }

private:
    QList<MemberListExport>& m_runs;
};

class MemberListDialogTest : public ListTest {
protected:
    MemberListDialogTest()
    {
        UseListHosts();
        // Asked anew at each call, so a later Select() takes effect. An empty selection is
        // reported as null and not as an empty object.
        BatchState().Window.Selection = [this] { return selection.Count() > 0 ? &selection : nullptr; };
        // The default for these tests. Those that want a real file call Provide again with
        // MemberListFileExport, after which runs stays empty.
        Provide<MemberListExporter, RecordedExports>(runs);
    }

    int AddMember(const QString& email, const QString& city = {})
    {
        // The values belong to the record begun by Append() and are saved by Post(), so the id can
        // be read only after that.
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::City, city);
        dm.tblMain.Post();
        return static_cast<int>(dm.tblMain.LastInsertId());
    }

    /// Selects the members in the grid, as the main window reports them.
    void Select(const QList<qint64>& ids)
    {
        // Cleared first, so that a second call replaces the selection and does not add to it.
        selection.Clear();
        selection.Add(ids);
        window.Selected = static_cast<int>(ids.size());
    }

    // Must be called before the dialog is built, since the defaults are read when it opens. A
    // failed ASSERT leaves just this function and the test runs on, with the failure recorded.
    static void Store(const QString& section, const QString& key, const QString& value)
    {
        IniFile ini(GetSettingsIniFileName());
        ini.WriteString(section, key, value);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Opens the file again at each call and so sees what a dialog has just written. The fallback
    // tells a key that was never stored from one stored with an empty value.
    static QString Stored(const QString& section, const QString& key, const QString& fallback = "(none)")
    {
        return IniFile(GetSettingsIniFileName()).ReadString(section, key, fallback);
    }
    static void ClickLink(WindowDriver& dialog, const QString& name)
    {
        // Sends a real mouse click to the middle of the link.
        auto& link = dialog.Find<TLinkLabel>(name);
        QTest::mouseClick(&link, Qt::LeftButton, {}, link.rect().center());
    }
    QString Screenshot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return (folder.isEmpty() ? Path() : folder + '/') + name;
    }

    // Provide installs the view and returns a reference to it, so a test that sets Mode or
    // Selected changes the very object that the dialogs ask.
    ShownWindow& window = Provide<MainWindowView, ShownWindow>();
    MemberSelection selection;
    QList<MemberListExport> runs;
};

// ---- The export dialog

TEST_F(MemberListDialogTest, TheExportOpensOnTheDefaultFileWithEveryFieldTickedAndExportsThem)
{
    // Nothing is stored and no row is selected, so this is the dialog's state on first use: the
    // default file in the current folder, the whole list, and the other two choices disabled.
    TdlgExport dialog;
    WindowDriver driver(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Export Mailing List");
    EXPECT_EQ(dialog.edtFilename->text(), QDir::current().filePath("QVNExport.csv"));
    EXPECT_FALSE(dialog.cmbDelimitChar->isVisible());
    EXPECT_TRUE(dialog.rdbExportAll->isChecked());
    EXPECT_FALSE(dialog.rdbExportDisplayed->isEnabled());
    EXPECT_FALSE(dialog.rdbExportSelected->isEnabled());
    ASSERT_EQ(dialog.cbxFields->count(), kExportFieldCount);
    EXPECT_EQ(dialog.cbxFields->CheckedStates(), QString(kExportFieldCount, u'1'));
    SaveScreenshot(dialog, Screenshot("export-dialog.png"));

    // The folder out is not created by the test. The recorder writes nothing, so only the path
    // itself matters.
    const QString file = Path("out/members.csv");
    driver.Type("edtFilename", file);
    ClickLink(driver, "lnkDeselectAll");
    // Rows 0 and 21 are the first and the last of 22 fields. The run must therefore carry the bits
    // of Email and AllCustomFields, and the stored string must be a 1, twenty zeros and a 1.
    dialog.cbxFields->item(0)->setCheckState(Qt::Checked);
    dialog.cbxFields->item(21)->setCheckState(Qt::Checked);
    driver.Accept();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(runs.size(), 1);
    const MemberListExport& run = runs.first();
    EXPECT_EQ(run.FileName, file);
    EXPECT_EQ(run.FieldSet, ExportFieldBit(ExportField::Email) | ExportFieldBit(ExportField::AllCustomFields));
    EXPECT_FALSE(run.DisplayedOnly);
    EXPECT_TRUE(run.Cards);
    EXPECT_FALSE(run.Backup);
    EXPECT_TRUE(run.ShowErrors);
    EXPECT_EQ(run.Delimiter, ",");
    EXPECT_TRUE(run.SelectedIds.isEmpty());
    EXPECT_EQ(run.Printer, nullptr);
    EXPECT_EQ(run.Indent, 5);
    EXPECT_EQ(Stored("Export_Defaults", "DefaultExportFile"), file);
    EXPECT_EQ(Stored("Export_Defaults", "DefaultExportDisplayed"), "False");
    EXPECT_EQ(Stored("Export_Defaults", "DefaultExportFields"), "1" + QString(20, u'0') + "1");
}

TEST_F(MemberListDialogTest, TheFileBoxShowsALongPathWhole)
{
    // Paths of a fixed length, so that the room they need does not depend on where the tests run.
    const QString file = "/home/ann/Documents/exports/spring concert/members.xlsx";
    Store("Export_Defaults", "DefaultExportFile", file);
    TdlgExport dialog;
    WindowDriver driver(dialog);
    // Compares the room inside the box with the width of its present text. It measures anew at
    // each call, so it serves for the second path too.
    const auto shown = [&] {
        return dialog.edtFilename->contentsRect().width() >=
               dialog.edtFilename->fontMetrics().horizontalAdvance(dialog.edtFilename->text());
    };
    EXPECT_EQ(dialog.edtFilename->text(), file);
    EXPECT_TRUE(shown()) << dialog.edtFilename->width();
    // The dialog widens for the path, but its right edge must stay on the screen.
    EXPECT_LE(dialog.frameGeometry().right(), dialog.screen()->availableGeometry().right());
    SaveScreenshot(dialog, Screenshot("export-dialog-long-path.png"));

    // Eight characters longer than the first path, so the width found on opening may not be enough
    // and the dialog has to adjust again.
    const QString other = "/home/ann/Documents/exports/the autumn concert 2025/members.csv";
    prompts.ExpectChoice("Choose an Export Filename", other);
    driver.Click("btnFilename");
    EXPECT_EQ(dialog.edtFilename->text(), other);
    EXPECT_TRUE(shown()) << "after the choice of a file";
    driver.Cancel();
}

TEST_F(MemberListDialogTest, TheDelimiterBelongsToTextFilesWhereTabAndTMeanATab)
{
    // The delimiter expected in the run for each file and entry. A typed t means a tab and an
    // empty box means a comma, while csv and html files get the comma without being asked. The
    // order matters: the last text file leaves a semicolon, which the check after the loop expects
    // to find again.
    const struct {
        const char* file;
        const char* typed;  ///< Typed into the delimiter box; null picks its "Tab" entry.
        const char* delimiter;
    } cases[] = {{"list.txt", nullptr, "\t"}, {"list.TXT", "t", "\t"},    {"list.txt", "", ","},
                 {"list.txt", ";", ";"},      {"list.csv", nullptr, ","}, {"list.html", nullptr, ","}};
    {
        // Built and dropped without being accepted, so it shows the initial delimiter and leaves
        // nothing behind for the loop.
        const TdlgExport fresh;
        EXPECT_EQ(fresh.cmbDelimitChar->currentText(), "#");
    }
    for (const auto& [file, typed, delimiter] : cases) {
        runs.clear();
        TdlgExport dialog;
        WindowDriver driver(dialog);
        driver.Type("edtFilename", Path(file));
        // The ending is compared without regard to case, so list.TXT is a text file as well.
        const bool offered = QString(file).endsWith(".txt", Qt::CaseInsensitive);
        EXPECT_EQ(dialog.cmbDelimitChar->isVisible(), offered) << file;
        // An empty string is still a non-null pointer, so the case with nothing in the box comes
        // through here, and only a null picks the Tab entry.
        if (offered && typed)
            dialog.cmbDelimitChar->setEditText(typed);
        else if (offered)
            driver.Pick("cmbDelimitChar", "Tab");
        if (offered) {
            // Holds for the Tab entry too: after it is picked, the box must not contain the word
            // itself.
            EXPECT_LE(dialog.cmbDelimitChar->currentText().size(), 1) << file;
        }
        if (!typed && offered)
            SaveScreenshot(dialog, Screenshot("export-dialog-text-file.png"));
        driver.Accept();
        ASSERT_EQ(runs.size(), 1) << file;
        EXPECT_EQ(runs.first().Delimiter, delimiter) << file << " " << (typed ? typed : "Tab");
    }
    // The last delimiter offered stays for the next export of this run; the files without one leave it.
    const TdlgExport next;
    EXPECT_EQ(next.cmbDelimitChar->currentText(), ";");
}

TEST_F(MemberListDialogTest, TheExportRefusesWhatItCannotDoAndKeepsTheDialogOpen)
{
    // The file must really exist, or the question about overwriting would not come up.
    const QString existing = WriteFile("old.csv", "ann@example.org\r\n");
    TdlgExport dialog;
    WindowDriver driver(dialog);

    // A name made of blanks counts as no name.
    driver.Type("edtFilename", "  ");
    prompts.Expect("You have not specified a filename.");
    driver.Accept();

    driver.Type("edtFilename", existing);
    // The answer No ends the attempt here, so no further message is expected.
    prompts.Expect(
        QString("A file already exists by the name, %1. Are you sure you want to overwrite it?").arg(existing),
        Answer::No);
    driver.Accept();

    // The overwrite question comes before the check of the fields. Hence Yes is queued first and
    // the complaint about the missing fields second.
    ClickLink(driver, "lnkDeselectAll");
    prompts.Expect("A file already exists by the name", Answer::Yes);
    prompts.Expect("You have not specified any fields to export.");
    driver.Accept();

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(Stored("Export_Defaults", "DefaultExportFile"), "(none)") << "nothing is stored before OK succeeds";

    // The same dialog can succeed after three refusals, and the file exists still, so the question
    // is asked once more.
    ClickLink(driver, "lnkSelectAll");
    prompts.Expect("A file already exists by the name", Answer::Yes);
    driver.Accept();
    EXPECT_EQ(runs.size(), 1);
    // One bit shifted by the number of fields, less one, sets a bit for each field. With three
    // fields that would be 8 - 1 = 7, binary 111.
    EXPECT_EQ(runs.first().FieldSet, (ExportFieldSet{1} << kExportFieldCount) - 1);
}

TEST_F(MemberListDialogTest, SpecifyChoosesTheFileAndACancelledChoiceKeepsIt)
{
    TdlgExport dialog;
    WindowDriver driver(dialog);
    const QString chosen = Path("members.txt");
    prompts.ExpectChoice("Choose an Export Filename", chosen);
    driver.Click("btnFilename");
    EXPECT_EQ(dialog.edtFilename->text(), chosen);
    // A file chosen by the button must bring up the delimiter box just as a typed name does.
    EXPECT_TRUE(dialog.cmbDelimitChar->isVisible());
    prompts.ExpectChoice("Choose an Export Filename", std::nullopt);
    driver.Click("btnFilename");
    EXPECT_EQ(dialog.edtFilename->text(), chosen);
}

// ---- What both dialogs offer by the main window

TEST_F(MemberListDialogTest, TheMemberChoiceFollowsTheWindowsModeAndSelection)
{
    const int ann = AddMember("ann@example.org");
    const int bob = AddMember("bob@example.org");
    // Displayed is offered in any listed mode but dmAllMembers, and Selected from two rows
    // upwards. When Selected is offered it is chosen. Otherwise Displayed is chosen if it is
    // offered and the stored default is True, and failing that All. The first row stores True but
    // cannot offer Displayed, so it ends at All; the second has one selected row, too few, and
    // ends at Displayed.
    const struct {
        int mode;
        QList<qint64> selected;
        const char* displayedDefault;
        bool displayedEnabled;
        bool selectedEnabled;
        MemberListChoice chosen;
    } cases[] = {
        {dmAllMembers, {}, "True", false, false, MemberListChoice::All},
        {dmGroups, {ann}, "True", true, false, MemberListChoice::Displayed},
        {dmFilterSearch, {ann, bob}, "True", true, true, MemberListChoice::Selected},
        {dmOtherFilters, {ann}, "False", true, false, MemberListChoice::All},
        {dmAllMembers, {ann, bob}, "True", false, true, MemberListChoice::Selected},
    };
    for (const auto& c : cases) {
        window.Mode = c.mode;
        Select(c.selected);
        // Each dialog reads its own section, so the default is written to both.
        Store("Print_Defaults", "DefaultExportDisplayed", c.displayedDefault);
        Store("Export_Defaults", "DefaultExportDisplayed", c.displayedDefault);
        TdlgPrint print;
        WindowDriver printWindow(print);
        TdlgExport exporting;
        WindowDriver exportWindow(exporting);
        const auto chosen = [](QRadioButton* all, QRadioButton* displayed, QRadioButton* selected) {
            // Each checked button counts as 1, so the sum proves that exactly one of the three is
            // chosen before the answer is taken from them.
            EXPECT_EQ(all->isChecked() + displayed->isChecked() + selected->isChecked(), 1);
            return selected->isChecked()    ? MemberListChoice::Selected
                   : displayed->isChecked() ? MemberListChoice::Displayed
                                            : MemberListChoice::All;
        };
        const QString label = QString("mode %1, %2 selected").arg(c.mode).arg(c.selected.size());
        EXPECT_EQ(print.rdbExportDisplayed->isEnabled(), c.displayedEnabled) << label;
        EXPECT_EQ(print.rdbExportSelected->isEnabled(), c.selectedEnabled) << label;
        EXPECT_EQ(chosen(print.rdbExportAll, print.rdbExportDisplayed, print.rdbExportSelected), c.chosen) << label;
        EXPECT_EQ(exporting.rdbExportDisplayed->isEnabled(), c.displayedEnabled) << label;
        EXPECT_EQ(exporting.rdbExportSelected->isEnabled(), c.selectedEnabled) << label;
        EXPECT_EQ(chosen(exporting.rdbExportAll, exporting.rdbExportDisplayed, exporting.rdbExportSelected), c.chosen)
            << label;
    }
}

TEST_F(MemberListDialogTest, SelectedMembersAreExportedByTheirIdsAndACancelledCollectionExportsNothing)
{
    const int ann = AddMember("ann@example.org");
    AddMember("bob@example.org");
    const int cid = AddMember("cid@example.org");
    // Chosen in the opposite order to their creation, to show that the run lists the ids in the
    // order of the selection.
    Select({cid, ann});
    Store("Export_Defaults", "DefaultExportDisplayed", "True");
    {
        TdlgExport dialog;
        WindowDriver driver(dialog);
        ASSERT_TRUE(dialog.rdbExportSelected->isChecked());
        driver.Accept();
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs.first().SelectedIds, (QStringList{QString::number(cid), QString::number(ann)}));
        EXPECT_TRUE(runs.first().DisplayedOnly);
        // The choice of the selected members leaves the other choice as it was.
        EXPECT_EQ(Stored("Export_Defaults", "DefaultExportDisplayed"), "True");
    }
    // Emptied so that the last check speaks of the print alone.
    runs.clear();
    // The progress display shows a step at most once a second.
    clock.Advance(std::chrono::seconds(2));
    // Cancels at the first progress step, which falls while the selected ids are being collected.
    // The exporter is not reached then, and the dialog ends as rejected.
    progress.OnUpdate = [] { SetProcessingCancelled(true); };
    TdlgPrint dialog;
    // A file name ending in .pdf switches QPrinter to PDF output, so the dialog can be accepted on
    // a machine without a printer. The other print tests depend on the same step.
    dialog.Printer().setOutputFileName(Path("members.pdf"));
    WindowDriver driver(dialog);
    ASSERT_TRUE(dialog.rdbExportSelected->isChecked());
    driver.Accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(runs.isEmpty());
}

// ---- The print dialog

TEST_F(MemberListDialogTest, TheHeadingShowsTheDateAndKeepsItsPlaceholderWhenStored)
{
    // A fixed time makes the date in the heading predictable.
    clock.Set(DateTime(2025, 3, 12, 10, 30, 15));
    Store("Print_Defaults", "DefaultHeader", "Members %Date%");
    Store("Print_Defaults", "ContactPrintIndent", "2");
    Store("Print_Defaults", "OutputType", "0");
    TdlgPrint dialog;
    dialog.Printer().setOutputFileName(Path("members.pdf"));
    WindowDriver driver(dialog);
    const QString shown = dialog.edtPrintHeading->text();
    EXPECT_EQ(shown, "Members " + dialog.HeadingDate());
    EXPECT_TRUE(dialog.HeadingDate().contains("2025")) << dialog.HeadingDate();
    EXPECT_TRUE(dialog.HeadingDate().contains("10:30")) << dialog.HeadingDate();
    EXPECT_EQ(dialog.cmbPrintType->currentIndex(), 0);
    SaveScreenshot(dialog, Screenshot("print-dialog.png"));

    // The heading keeps the time at which the dialog opened: the title still says 10:30, although
    // the clock now stands at 10:37.
    clock.Advance(std::chrono::minutes(7));
    driver.Type("edtPrintHeading", "Our " + shown);
    driver.Accept();

    ASSERT_EQ(runs.size(), 1);
    const MemberListExport& run = runs.first();
    EXPECT_EQ(run.Title, "Our " + shown);
    EXPECT_TRUE(run.FileName.isEmpty());
    // A printer and an empty file name mark a print; the export test above expects the reverse.
    EXPECT_NE(run.Printer, nullptr);
    EXPECT_EQ(run.Indent, 2);
    // Output type 0 prints records in columns, so the run asks for no cards.
    EXPECT_FALSE(run.Cards);
    EXPECT_EQ(run.Delimiter, "\t");
    // On storing, the date text that was shown is turned back into the placeholder, while the word
    // typed before it stays. Without this the next print would repeat the old date.
    EXPECT_EQ(Stored("Print_Defaults", "DefaultHeader"), "Our Members %Date%");
    EXPECT_EQ(Stored("Print_Defaults", "ContactPrintIndent"), "2");
    EXPECT_EQ(Stored("Print_Defaults", "OutputType"), "0");
    EXPECT_EQ(Stored("Print_Defaults", "DefaultExportDisplayed"), "False");
}

TEST_F(MemberListDialogTest, StoredFieldStatesTickTheirFieldsAndEveryFieldBeyondThem)
{
    // One character for each field from the start: the first and third are ticked and the second
    // is not. Fields past the end of the string count as ticked, so a field added later is not
    // silently left out.
    Store("Print_Defaults", "DefaultExportFields", "101");
    TdlgPrint dialog;
    dialog.Printer().setOutputFileName(Path("members.pdf"));
    WindowDriver driver(dialog);
    EXPECT_EQ(dialog.cbxFields->CheckedStates(), "101" + QString(kExportFieldCount - 3, u'1'));
    EXPECT_EQ(dialog.cmbPrintType->currentIndex(), 1) << "contact sheets by default";

    ClickLink(driver, "lnkDeselectAll");
    prompts.Expect("You have not specified any fields to print.");
    driver.Accept();
    EXPECT_TRUE(dialog.isVisible());
    // A refused attempt stores nothing, so the earlier string must still be there.
    EXPECT_EQ(Stored("Print_Defaults", "DefaultExportFields"), "101");

    // The enum value serves as the row number, so the list has to keep the order of ExportField.
    dialog.cbxFields->item(int(ExportField::Phone))->setCheckState(Qt::Checked);
    driver.Accept();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first().FieldSet, ExportFieldBit(ExportField::Phone));
    EXPECT_TRUE(runs.first().Cards);
    // No indent was stored, so the default of 5 goes into the run and is then written to the
    // settings.
    EXPECT_EQ(runs.first().Indent, 5);
    EXPECT_EQ(Stored("Print_Defaults", "ContactPrintIndent"), "5");
}

TEST_F(MemberListDialogTest, WithoutAPrinterTheListIsEmptyAndOkSaysSo)
{
    // With a printer present the message cannot appear, so the test has nothing to check on such a
    // machine.
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    // No output file is set this time, since that would let the dialog do without a printer.
    TdlgPrint dialog;
    WindowDriver driver(dialog);
    EXPECT_EQ(dialog.cmbPrinters->count(), 0);
    prompts.Expect("There is no printer on this computer to print on.");
    driver.Accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(runs.isEmpty());
}

// ---- Through the export itself

TEST_F(MemberListDialogTest, AnExportOfTheSelectedMembersWritesOnlyThemWithTheChosenDelimiter)
{
    // Replaces the recorder, so from here the file itself is what can be checked.
    Provide<MemberListExporter, MemberListFileExport>();
    const int ann = AddMember("ann@example.org", "Lyon");
    AddMember("bob@example.org", "Metz");
    const int cid = AddMember("cid@example.org", "Nancy");
    Select({cid, ann});
    const QString file = Path("picked.txt");
    TdlgExport dialog;
    WindowDriver driver(dialog);
    driver.Type("edtFilename", file);
    driver.Pick("cmbDelimitChar", "Tab");
    ClickLink(driver, "lnkDeselectAll");
    dialog.cbxFields->item(int(ExportField::Email))->setCheckState(Qt::Checked);
    dialog.cbxFields->item(int(ExportField::City))->setCheckState(Qt::Checked);
    driver.Accept();

    QByteArray bytes = ReadFile(file);
    // The file begins with the three bytes of the UTF-8 byte order mark, which mid(3) cuts off
    // before the text is compared.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The rows do not follow the order of the selection, in which cid came first. The member not
    // selected is missing, and the line break at the end would give an empty part, which is
    // skipped.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts),
              (QStringList{"E-mail\tCity", "ann@example.org\tLyon", "cid@example.org\tNancy"}));
}

TEST_F(MemberListDialogTest, APrintOfContactSheetsReachesTheFileChosenForThePrinter)
{
    Provide<MemberListExporter, MemberListFileExport>();
    AddMember("ann@example.org", "Lyon");
    AddMember("bob@example.org", "Metz");
    Store("Print_Defaults", "DefaultHeader", "Members on %Date%");
    const QString pdf = Path("members.pdf");
    TdlgPrint dialog;
    dialog.Printer().setOutputFileName(pdf);
    WindowDriver driver(dialog);
    ASSERT_EQ(dialog.cmbPrintType->currentIndex(), 1);
    driver.Accept();

    // The words of all pages go into one string, so the result does not depend on the page a
    // member's sheet falls on.
    QStringList words;
    for (const PdfPage& page : ReadPdf(pdf))
        words << page.Text();
    const QString printed = words.join(' ');
    for (const QString& word : {QString("Members on"), dialog.HeadingDate(), QString("Email: bob@example.org"),
                                QString("Lyon"), QString("Metz")})
        EXPECT_TRUE(printed.contains(word)) << word << " in " << printed;
    EXPECT_TRUE(dialog.Printer().docName().isEmpty()) << "the title goes with the document";
}

TEST_F(MemberListDialogTest, AWideTableIsPrintedAcrossLandscapePagesWithItsAddressesWhole)
{
    Provide<MemberListExporter, MemberListFileExport>();
    // Long addresses, which together with the full set of fields make the table too wide for an
    // upright page.
    const QStringList emails{"annabelle.montgomery-lee@example.org", "bartholomew.fitzgerald@example.com",
                             "cid@example.net"};
    for (const QString& email : emails) {
        dm.tblMain.Append();
        dm.tblMain.Set(Member::Email, email);
        dm.tblMain.Set(Member::FullName, "Annabelle Montgomery-Lee");
        dm.tblMain.Set(Member::FirstName, "Annabelle");
        dm.tblMain.Set(Member::LastName, "Montgomery-Lee");
        dm.tblMain.Set(Member::Company, "Montgomery & Lee Ltd");
        // The line break makes this a cell with two lines.
        dm.tblMain.Set(Member::Address, "14 Riverside Gardens\r\nFlat 3");
        dm.tblMain.Set(Member::City, "Saint-Étienne");
        dm.tblMain.Set(Member::Phone, "+33 4 77 12 34 56");
        dm.tblMain.Set(Member::Comments, "Prefers the printed newsletter");
        dm.tblMain.Post();
    }
    // Records in columns, with every field.
    Store("Print_Defaults", "OutputType", "0");
    Store("Print_Defaults", "DefaultExportFields", QString(kExportFieldCount, u'1'));
    // Goes where the screenshots go, so a developer can look at the printed pages as well.
    const QString pdf = Screenshot("printed-wide-table.pdf");
    {
        // The block destroys the dialog with its printer before the file is read.
        TdlgPrint dialog;
        dialog.Printer().setOutputFileName(pdf);
        WindowDriver driver(dialog);
        ASSERT_EQ(dialog.cmbPrintType->currentIndex(), 0);
        driver.Accept();
    }
    const QList<PdfPage> pages = ReadPdf(pdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_GT(pages[0].Width, pages[0].Height) << "landscape";
    // Compatibility normalisation splits a ligature into its letters. The second address contains
    // fi, which a font may draw as one character, and the comparison would then miss it.
    QStringList words;
    // The reader gives a ligature of the font as one character.
    for (const PdfWord& word : pages[0].Words)
        words << word.Text.normalized(QString::NormalizationForm_KC);
    // The reader returns separate words, so an address broken over two lines would be two entries
    // and not be found.
    for (const QString& email : emails)
        EXPECT_TRUE(words.contains(email)) << email.toStdString() << " whole in " << words.join(' ').toStdString();

    // An orientation that the user chose in the printer's settings stays: here upright, on a printer that was
    // turned.
    const QString upright = Screenshot("printed-wide-table-upright.pdf");
    // In a screenshot folder the file of an earlier run may remain, and it would be taken for the
    // result of this one.
    QFile::remove(upright);
    {
        TdlgPrint dialog;
        dialog.Printer().setOutputFileName(upright);
        // Begins with the opposite orientation, so that choosing portrait is a real change. The
        // table is as wide as before, and the dialog must not turn the page again by itself.
        dialog.Printer().setPageOrientation(QPageLayout::Landscape);
        WindowDriver driver(dialog);
        {
            // The properties open from within the set-up dialog, so the inner handler is
            // registered while the outer one runs. Both must be accepted for the orientation to
            // reach the printer, and the inner block ends before the set-up closes.
            const ExpectedDialog setup([](WindowDriver& printSetup) {
                {
                    const ExpectedDialog properties([](WindowDriver& page) {
                        page.Click("portrait");
                        page.Accept();
                    });
                    printSetup.Click("properties");
                }
                printSetup.Accept();
            });
            driver.Click("btnSetup");
        }
        driver.Accept();
    }
    const QList<PdfPage> chosen = ReadPdf(upright);
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_LT(chosen[0].Width, chosen[0].Height) << "upright";
}

TEST_F(MemberListDialogTest, APrintCancelledHalfWayLeavesNoFileForThePrinter)
{
    Provide<MemberListExporter, MemberListFileExport>();
    for (const char* email : {"ann@example.org", "bob@example.org", "cid@example.org"})
        AddMember(email);
    int updates = 0;
    progress.OnUpdate = [&] {
        // Progress is shown at most once a second, so moving the clock by two seconds lets each
        // following step report as well.
        clock.Advance(std::chrono::seconds(2));
        // False at the first two updates and true at the third. The later check for exactly three
        // updates shows that the work stops there.
        SetProcessingCancelled(++updates == 3);
    };
    const QString pdf = Path("members.pdf");
    TdlgPrint dialog;
    dialog.Printer().setOutputFileName(pdf);
    WindowDriver driver(dialog);
    driver.Accept();
    EXPECT_EQ(updates, 3);
    EXPECT_TRUE(ProcessingCancelled());
    // Pages already drawn must not remain as an incomplete document.
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "two cards were drawn before the cancel";
    EXPECT_TRUE(dialog.Printer().docName().isEmpty());
}

}  // namespace

namespace {

TEST_F(MemberListDialogTest, PropertiesOpenThePageSettingsAndWithShiftThePrinterSetUp)
{
    TdlgPrint dialog;
    WindowDriver driver(dialog);
    QStringList opened;
    // Notes which dialog came up and closes it unchanged, so one handler serves for both clicks
    // and the list keeps their order.
    const auto cancel = [&](WindowDriver& setup) {
        opened << setup.Window().objectName();
        setup.Cancel();
    };
    {
        const ExpectedDialog properties(cancel);
        driver.Click("btnSetup");
    }
    {
        const ExpectedDialog setup(cancel);
        // The driver's click has no modifier, so the one with Shift is sent directly. It leads to
        // the printer set-up on machines with and without a printer.
        QTest::mouseClick(dialog.btnSetup, Qt::LeftButton, Qt::ShiftModifier, dialog.btnSetup->rect().center());
    }
    // A machine without printers prints only to files, whose choice is the set-up's.
    const bool native = dialog.Printer().outputFormat() == QPrinter::NativeFormat;
    // The first entry depends on the machine, because a plain click opens the properties only for
    // a native printer.
    EXPECT_EQ(opened, (QStringList{native ? "dlgPrinterProperties" : "dlgPrinterSetup", "dlgPrinterSetup"}));
    // After two cancelled dialogs the box and the printer must still name the same device.
    EXPECT_EQ(dialog.cmbPrinters->currentText(), dialog.Printer().printerName());
}

}  // namespace
