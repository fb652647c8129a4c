/*
 * Tests the database options dialog, the grid of extra options and the catalogue functions behind
 * that grid. Settings live in shared records in memory and in an ini file: the database dialog
 * changes the records, while the grid edits keys of the file. The grid therefore needs the records
 * saved before it opens and loaded again after a change. The last tests check the shipped
 * catalogue against a freshly saved file and against the controls of the other options windows.
 */
#include "app/program_settings.h"
#include "app/settings_load.h"
#include "database/record_accessors.h"
#include "foundation/errors.h"
#include "foundation/ini_file.h"
#include "foundation/scrambler.h"
#include "foundation/settings/advanced_options.h"
#include "foundation/settings/database_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "members/group_editing.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "tests/support/list_hosts.h"
#include "tests/support/list_test.h"
#include "tests/ui/options/options_pages_fixture.h"
#include "tests/ui/support/window_test.h"
#include "ui/options/database_advanced_dialog.h"
#include "ui/options/extra_advanced_options_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>

namespace {

class AdvancedOptions : public ListTest {
protected:
    AdvancedOptions()
    {
        // The folder has to be set before LoadAllSettings, so that the settings are read from and
        // saved to the test's own list folder.
        SetSettingsDatabaseFolder(ListFolder());
        UseListHosts();
        dm.DatabaseOpen = true;
        LoadAllSettings(false);
        // The groups page checks its default group on OK.
        CreateGroup({.Name = "General"});
        // Sending several recipients a message without a To address would ask on every OK.
        Instance<TProgramSettings>().DontShowToAddressWarning = true;
    }

    QString Screenshot(const QString& name) const
    {
        return qEnvironmentVariable("QUORVANE_SCREENSHOTS", Path()) + '/' + name;
    }

    // The check is an EXPECT because a fatal gtest assertion cannot be used in a function that
    // returns a value. After a failed load the caller still gets a list, which may be empty.
    QStringList Catalogue() const
    {
        QStringList lines;
        EXPECT_TRUE(LoadListFromFile(lines, AdvancedOptionsFileName()));
        return lines;
    }

    // The shared record itself, not a copy, so a change made here shows in the next dialog and the
    // other way round.
    TDatabaseSettings& db = Instance<TDatabaseSettings>();
};

TEST_F(AdvancedOptions, TheLoggingBoxIsGrayedForAMixtureAndLeavesItAlone)
{
    // One box stands for three separate settings. It is checked or unchecked only if they agree;
    // two of three set, as in the second case, shows as partly checked.
    const struct {
        bool history, statistics, sendingLogs;
        Qt::CheckState shown;
    } cases[] = {{false, false, false, Qt::Unchecked},
                 {true, false, true, Qt::PartiallyChecked},
                 {true, true, true, Qt::Checked}};
    for (const auto& c : cases) {
        db.DisableHistory = c.history;
        db.DisableStatistics = c.statistics;
        Instance<TDeliverySettings>().DisableSendingLogs = c.sendingLogs;
        // The constructor reads the settings, so the dialog has to be made after they are set.
        TdlgOptionsDBAdvanced dialog;
        EXPECT_EQ(dialog.chkFastDB->checkState(), c.shown);
        // The third state is offered only when it is needed to show a mixture; otherwise a click
        // could choose it.
        EXPECT_EQ(dialog.chkFastDB->isTristate(), c.shown == Qt::PartiallyChecked);
        // Saving without touching the box must keep each setting as it was: true, false, true
        // stays that way and is not levelled.
        dialog.SaveSettings();
        EXPECT_EQ(db.DisableHistory, c.history);
        EXPECT_EQ(db.DisableStatistics, c.statistics);
        EXPECT_EQ(Instance<TDeliverySettings>().DisableSendingLogs, c.sendingLogs);
    }

    // From the mixture, a choice of all or none sets all three.
    TdlgOptionsDBAdvanced dialog;
    dialog.chkFastDB->setCheckState(Qt::Checked);
    dialog.SaveSettings();
    EXPECT_TRUE(db.DisableHistory && db.DisableStatistics && Instance<TDeliverySettings>().DisableSendingLogs);
    // Reads the saved state back into the same dialog before the box is turned the other way.
    dialog.LoadSettings();
    dialog.chkFastDB->setCheckState(Qt::Unchecked);
    dialog.SaveSettings();
    EXPECT_FALSE(db.DisableHistory || db.DisableStatistics || Instance<TDeliverySettings>().DisableSendingLogs);
}

TEST_F(AdvancedOptions, TheDatabaseDialogWritesItsSettingsOnOkOnly)
{
    db.MaximumVacationDays = 30;
    db.MultipleCategorySupport = true;
    {
        // The block ends this handler's life before the handler for the second dialog is set up.
        const ExpectedDialog cancel([](WindowDriver& window) {
            window.Tick("chkConfirmAllSubscribes");
            window.Cancel();
        });
        EXPECT_FALSE(ShowDatabaseAdvancedOptions());
    }
    EXPECT_FALSE(db.ConfirmAllSubscribes);

    // Turning off membership in several groups brings this message, so it is announced before the
    // dialog opens.
    prompts.Expect("members can only belong to a single group");
    const ExpectedDialog ok([this](WindowDriver& window) {
        auto& dialog = static_cast<TdlgOptionsDBAdvanced&>(window.Window());
        EXPECT_EQ(dialog.spnMaximumVacationDays->value(), 30);
        // Unticking disables the number and is saved as 0, which stands for no limit.
        window.Tick("chkMaximumVacationDays", false);
        EXPECT_FALSE(dialog.spnMaximumVacationDays->isEnabled());
        window.Tick("chkCanJoinMultiple", false);
        window.Tick("chkConfirmAllSubscribes");
        // The criterion also sets the unit shown beside the star limits, here from the first to
        // the third.
        window.Pick("cmbStarStatusCriteria", "Length of membership");
        EXPECT_EQ(dialog.lblStar1Type->text(), "Years");
        EXPECT_EQ(dialog.lblStar3Type->text(), "Years");
        window.Type("spnStar2Status", "7");
        window.Type("edtIgnoreDomains", "*@example.com");
        window.SaveScreenshot(Screenshot("options_database_advanced.png"));
        window.Click("btnOK");
    });
    EXPECT_TRUE(ShowDatabaseAdvancedOptions());
    EXPECT_EQ(db.MaximumVacationDays, 0);
    EXPECT_FALSE(db.MultipleCategorySupport);
    EXPECT_TRUE(db.ConfirmAllSubscribes);
    // The dialog also writes to records other than the database settings: the star limits and the
    // ignored domains have their own.
    EXPECT_EQ(Instance<TStarStatusSettings>().StarStatusCriteria, TStarStatusSettings::MembershipYears);
    EXPECT_EQ(Instance<TStarStatusSettings>().StarStatus2Star, 7);
    EXPECT_EQ(Instance<TProgramSettings>().IgnoreDomains, "*@example.com");

    // Checking the vacation box again offers the designed number of days.
    TdlgOptionsDBAdvanced again;
    EXPECT_FALSE(again.chkMaximumVacationDays->isChecked());
    // The 30 days from the start are gone once 0 is saved, so the disabled number shows 90 again.
    EXPECT_EQ(again.spnMaximumVacationDays->value(), 90);
}

TEST_F(AdvancedOptions, TheGridSavesBeforeReloadsAfterAndNeverShowsASecret)
{
    // The fields are category, section, key, type, default and description. The quotes keep the
    // comma inside the second description, and the empty fifth field means no default.
    const QString catalogue =
        WriteFile("catalogue.ddt", "Servers,Servers,ProfilePasswordX,XSTRING,,The password of the mail profile\n"
                                   "Database,Database,ArchiveHistoryAsCSV,BOOLEAN,,\"Archive history, as text\"\n");
    // Held in memory only: opening the grid must write it first.
    Instance<TProgramSettings>().ProfilePassword = "secret";
    Instance<TDatabaseSettings>().ArchiveHistoryAsCSV = true;

    const ExpectedDialog grid([](WindowDriver& window) {
        auto& dialog = static_cast<TdlgOptionsAdvancedExtra&>(window.Window());
        // The value was set only in memory, so finding it in the file proves that the grid saved
        // the settings before it was shown.
        EXPECT_EQ(IniFile(GetSettingsIniFileName()).ReadString("Database", "ArchiveHistoryAsCSV"), "True");
        QStringList categories;
        for (int i = 0; i < dialog.cmbCategory->count(); ++i)
            categories.append(dialog.cmbCategory->itemText(i));
        // The two fixed entries come first and then the categories in alphabetical order, although
        // the catalogue names Servers before Database. The rows themselves keep the catalogue's
        // order.
        EXPECT_EQ(categories, QStringList({"All Options", "Filter:", "Database", "Servers"}));
        ASSERT_EQ(dialog.sgdOptions->rowCount(), 2);
        EXPECT_EQ(dialog.sgdOptions->item(0, 0)->text(), "Profile Password");
        // Twelve hexadecimal digits stored, six stars shown.
        EXPECT_EQ(dialog.sgdOptions->item(0, 1)->text(), "******");
        EXPECT_EQ(dialog.sgdOptions->item(1, 1)->text(), "True");

        dialog.sgdOptions->selectRow(0);
        EXPECT_EQ(dialog.lblName->text(), "Profile Password");
        // An option without a default shows dashes here.
        EXPECT_EQ(dialog.lblDefault->text(), "---");
        EXPECT_TRUE(dialog.edtValue->isVisible());
        EXPECT_FALSE(dialog.cmbBoolValue->isVisible());
        // The editor holds the readable value and only hides it on screen, whereas the grid cell
        // holds nothing but stars.
        EXPECT_EQ(dialog.edtValue->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.edtValue->text(), "secret");
        window.Type("edtValue", "hidden1");
        window.Click("btnSetOption");
        EXPECT_EQ(dialog.sgdOptions->item(0, 1)->text(), "*******");
        // The button writes to the file at once, in scrambled form. The seven stars above follow
        // the readable text "hidden1", not the longer stored one.
        EXPECT_EQ(IniFile(GetSettingsIniFileName()).ReadString("Servers", "ProfilePasswordX"), ScrambleText("hidden1"));

        dialog.sgdOptions->selectRow(1);
        // The hidden echo of the password row must not carry over to the next option.
        EXPECT_EQ(dialog.edtValue->echoMode(), QLineEdit::Normal);
        EXPECT_TRUE(dialog.cmbBoolValue->isVisible());
        EXPECT_EQ(dialog.lblDescription->text(), "Archive history, as text");
        // Reset stores the default; a Boolean option that names none goes back to False.
        window.Click("btnReset");
        EXPECT_EQ(dialog.sgdOptions->item(1, 1)->text(), "False");

        // The filter lists nothing while it is empty.
        window.Pick("cmbCategory", "Filter:");
        EXPECT_EQ(dialog.sgdOptions->rowCount(), 0);
        EXPECT_FALSE(dialog.btnSetOption->isEnabled());
        // The filter ignores case: the capitals still find Archive History As CSV and leave out
        // the password.
        window.Type("edtFilter", "ARCHIVE");
        EXPECT_EQ(dialog.sgdOptions->rowCount(), 1);
        window.Pick("cmbCategory", "Servers");
        EXPECT_EQ(dialog.sgdOptions->rowCount(), 1);
        // Cancel only closes the window. What Set and Reset have written stays, which is why
        // Changed is true below.
        window.Click("btnCancel");
    });
    {
        TdlgOptionsAdvancedExtra dialog(nullptr, catalogue);
        dialog.exec();
        ASSERT_TRUE(dialog.Changed());
    }
    // What the grid wrote is what the settings in memory hold once they are loaded again.
    LoadAllSettings(false);
    EXPECT_EQ(Instance<TProgramSettings>().ProfilePassword, "hidden1");
    EXPECT_FALSE(Instance<TDatabaseSettings>().ArchiveHistoryAsCSV);
}

TEST_F(AdvancedOptions, ShowingTheGridReloadsTheSettingsAfterAChange)
{
    // Starts from False, so the True at the end can only come from the reload.
    Instance<TDatabaseSettings>().ArchiveHistoryAsCSV = false;
    const ExpectedDialog grid([](WindowDriver& window) {
        auto& dialog = static_cast<TdlgOptionsAdvancedExtra&>(window.Window());
        const QList<QTableWidgetItem*> found = dialog.sgdOptions->findItems("Archive History As CSV", Qt::MatchExactly);
        // The next line takes the first hit, so the test has to stop here if the shipped catalogue
        // does not list the option exactly once.
        ASSERT_EQ(found.size(), 1);
        dialog.sgdOptions->selectRow(found[0]->row());
        window.Pick("cmbBoolValue", "True");
        window.Click("btnSetOption");
        window.SaveScreenshot(qEnvironmentVariable("QUORVANE_SCREENSHOTS", QDir::tempPath()) +
                              "/options_extra_advanced.png");
        window.Click("btnCancel");
    });
    // The test does not load anything itself: the function sees the change, reloads the settings
    // and returns true although the window was closed with Cancel.
    EXPECT_TRUE(ShowExtraAdvancedOptions());
    EXPECT_TRUE(Instance<TDatabaseSettings>().ArchiveHistoryAsCSV);
}

TEST_F(AdvancedOptions, CatalogueLinesParseAsTheFormatSays)
{
    // An empty line has no fields at all, but an empty field between commas is kept. Spaces around
    // fields are dropped, and a quoted field may hold commas even when a space stands before the
    // quote.
    const struct {
        const char* line;
        QStringList fields;
    } splits[] = {
        {"", {}},
        {"a, b ,,d", {"a", "b", "", "d"}},
        {"Cat,Sec,Key,STRING,\"x, y\", \"a, quoted, text\"",
         {"Cat", "Sec", "Key", "STRING", "x, y", "a, quoted, text"}},
    };
    for (const auto& [line, fields] : splits)
        EXPECT_EQ(SplitAdvancedOptionLine(line), fields) << line;

    // A space goes before a capital that follows a small letter, and a final X is dropped. A run
    // of capitals stays together, so SMTPPasswordX gives SMTPPassword. A key that is only an X
    // keeps it, as the name would be empty otherwise.
    const struct {
        const char* key;
        const char* name;
    } names[] = {{"AutoCheckingFrequency", "Auto Checking Frequency"},
                 {"AccessKeyIdX", "Access Key Id"},
                 {"SMTPPasswordX", "SMTPPassword"},
                 {"X", "X"}};
    for (const auto& [key, name] : names)
        EXPECT_EQ(TAdvancedOption{.Key = key}.DisplayName(), name) << key;

    EXPECT_EQ(TAdvancedOption{.ValueType = AdvancedOptionType::Boolean}.DefaultText(), "False");
    EXPECT_EQ(TAdvancedOption{.ValueType = AdvancedOptionType::Integer}.DefaultText(), "0");
    // Type names ignore case, and an unknown one such as DATE is treated as plain text.
    EXPECT_EQ(AdvancedOptionTypeFromText("xString"), AdvancedOptionType::ScrambledString);
    EXPECT_EQ(AdvancedOptionTypeFromText("DATE"), AdvancedOptionType::String);

    // A short line with a category, or any empty line, is an error; without a category it is passed over.
    TAdvancedOption option;
    EXPECT_THROW(ParseAdvancedOption("", 0, option), EError);
    ParseAdvancedOption("Cat,Sec,Key,INTEGER,,Text", 1, option);
    EXPECT_THROW(ParseAdvancedOption("Cat,Sec,Key", 2, option), EError);
    // Parsing the line without a category must not throw, but it has to leave an option that is
    // not valid, so callers can tell it was passed over.
    TAdvancedOption other = option;
    ParseAdvancedOption(",Sec,Other", 3, other);
    EXPECT_FALSE(other.Valid());
    try {
        ParseAdvancedOption("", 7, option);
    } catch (const EError& error) {
        EXPECT_EQ(error.Message(), "Unable to access option #7");
    }

    // Without a file name this stays in memory; the functions work on whichever settings object
    // they are given.
    IniFile settings;
    const TAdvancedOption number{.Section = "S", .Key = "N", .ValueType = AdvancedOptionType::Integer};
    // An integer option without a default resets to 0. The text "many" is then refused because it
    // is not a number.
    ResetAdvancedOption(settings, number);
    EXPECT_EQ(settings.ReadString("S", "N"), "0");
    EXPECT_THROW(WriteAdvancedOption(settings, number, "many"), EError);
    const TAdvancedOption flag{
        .Default = "maybe", .Section = "S", .Key = "B", .ValueType = AdvancedOptionType::Boolean};
    // The default itself is not a Boolean, so the reset is refused. Nothing is stored for the key,
    // and the reader therefore gives the default text unchanged.
    EXPECT_THROW(ResetAdvancedOption(settings, flag), EError);
    EXPECT_EQ(StoredAdvancedOptionText(settings, flag), "maybe");
}

TEST_F(AdvancedOptions, TheShippedCatalogueNamesRealKeysEachOnce)
{
    // Saving writes the keys of the settings records to the file, so a catalogue entry missing
    // there names no real key.
    ASSERT_TRUE(SaveAllSettings());
    const IniFile written(GetSettingsIniFileName());
    QSet<QString> seen;
    const QStringList lines = Catalogue();
    // Guards against a list that failed to load, with which the loop below would check nothing and
    // still pass.
    ASSERT_GT(lines.size(), 20);
    for (int i = 0; i < lines.size(); ++i) {
        TAdvancedOption option;
        ASSERT_NO_THROW(ParseAdvancedOption(lines[i], i, option)) << i;
        const QString name = option.Section + '/' + option.Key;
        EXPECT_TRUE(option.Valid()) << name.toStdString();
        EXPECT_FALSE(option.Description.isEmpty()) << name.toStdString();
        EXPECT_TRUE(written.ValueExists(option.Section, option.Key)) << "not a settings key: " << name.toStdString();
        // Names are compared in small letters, so entries that differ only in case count as the
        // same key.
        EXPECT_FALSE(seen.contains(name.toLower())) << "listed twice: " << name.toStdString();
        seen.insert(name.toLower());
        // A stored value shows what the defaults of the records are.
        if (option.ValueType != AdvancedOptionType::String && !option.Default.isEmpty()) {
            // The file holds untouched defaults for these keys, so it can vouch for the
            // catalogue's. Case is ignored, and plain strings and options without a default are
            // left out.
            EXPECT_EQ(written.ReadString(option.Section, option.Key).toLower(), option.Default.toLower())
                << "default of " << name.toStdString();
        }
    }
}

/// The state of every control of a window, by object name.
QStringList ControlStates(const QWidget& window)
{
    QStringList states;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        // A control without a name could not be told from others in the list.
        if (name.isEmpty())
            continue;
        // A check box gives 0, 1 or 2, so a partly checked box differs from a checked one, while
        // other checkable buttons give 0 or 1. A list widget is recorded only by its number of
        // entries. Plain push buttons match no branch and are left out.
        if (const auto* box = qobject_cast<const QAbstractButton*>(control); box && box->isCheckable())
            states.append(name + '=' +
                          QString::number(qobject_cast<const QCheckBox*>(box)
                                              ? int(qobject_cast<const QCheckBox*>(box)->checkState())
                                              : int(box->isChecked())));
        else if (const auto* spin = qobject_cast<const QSpinBox*>(control))
            states.append(name + '=' + QString::number(spin->value()));
        else if (const auto* combo = qobject_cast<const QComboBox*>(control))
            states.append(name + '=' + combo->currentText());
        else if (const auto* edit = qobject_cast<const QLineEdit*>(control))
            states.append(name + '=' + edit->text());
        else if (const auto* list = qobject_cast<const QListWidget*>(control))
            states.append(name + '=' + QString::number(list->count()));
    }
    return states;
}

TEST_F(AdvancedOptions, NoOptionOfTheCatalogueHasAControlElsewhere)
{
    ASSERT_TRUE(SaveAllSettings());
    // The unchanged settings text, from which each round starts again.
    const QByteArray saved = IniFile(GetSettingsIniFileName()).ToText();
    // Loads the settings from the file and then builds the windows anew, in that order, because
    // the controls take their values from the loaded records.
    const auto states = [] {
        LoadAllSettings(false);
        TestOptionsDialog pages;
        pages.Open();
        TdlgOptionsDBAdvanced advanced;
        return ControlStates(pages.Tabs()) + ControlStates(advanced);
    };
    const QStringList before = states();

    const QStringList lines = Catalogue();
    for (int i = 0; i < lines.size(); ++i) {
        TAdvancedOption option;
        ParseAdvancedOption(lines[i], i, option);
        // A fresh copy of the saved text drops the change of the round before, so one option at a
        // time differs. The file name makes UpdateFile write over the settings file that states
        // loads.
        IniFile settings;
        settings.SetText(saved);
        settings.SetFileName(GetSettingsIniFileName());
        const QString value = StoredAdvancedOptionText(settings, option);
        // The new value must differ from the stored one and fit its type: True becomes False, 30
        // becomes 167, and a text gets a suffix, even if it was empty.
        switch (option.ValueType) {
        case AdvancedOptionType::Boolean: WriteAdvancedOption(settings, option, BoolToText(!TextToBool(value))); break;
        case AdvancedOptionType::Integer:
            WriteAdvancedOption(settings, option, QString::number(value.toInt() + 137));
            break;
        default: WriteAdvancedOption(settings, option, value + "qz@example.org"); break;
        }
        // The test must stop if writing fails, because the unchanged file would give equal states
        // and pass for nothing.
        ASSERT_TRUE(settings.UpdateFile());
        // Equal states mean that no recorded control of the options pages or the database dialog
        // follows this key, so the grid is the only one of these windows that shows it.
        EXPECT_EQ(states(), before) << "a control shows " << option.Key.toStdString();
    }
}

}  // namespace
