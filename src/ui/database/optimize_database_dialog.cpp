/*
 * Shows and stores the choices of database maintenance tasks, for a run started by the user or for
 * the automatic one. LoadSettings must fill the controls before the dialog is shown; Choices reads
 * them back, and SaveSettings writes that same reading to the section in use. Which section that
 * is follows from the kind of dialog and from whether Toggle has been used. The dialog runs no
 * task itself: PromptToOptimizeDatabase takes the choices out, lets the dialog go and then starts
 * the work. OptimisationWindows offers both prompts to the rest of the program through an
 * interface.
 */
#include "ui/database/optimize_database_dialog.h"

#include "app/program_settings.h"
#include "app/settings_load.h"
#include "database/database_copy.h"
#include "database/database_info.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "ui/controls/link_label.h"
#include "ui/options/database_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    return box;
}

QSpinBox* NewMonths(QWidget* parent, const char* name, const QString& hint)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // Zero is a valid age and, as the hints say, means everything. The range must be set before a
    // value is loaded, because setValue clamps: a stored 1200 would show as 999 and be saved as
    // 999 on OK.
    spin->setRange(0, 999);
    spin->setToolTip(hint);
    return spin;
}

TLinkLabel* NewLink(QWidget* parent, const char* name, const QString& caption)
{
    auto* link = new TLinkLabel(caption, parent);
    link->setObjectName(name);
    return link;
}

// These hints are shared by a check box and its months field, whose tool tip adds the note about
// zero.
const QString kSendingTasksHint = "Removes the send list and record for any sending tasks that have been completed "
                                  "and are older than the specified number of months";
// The send-log clean-up deletes the sent message's row together with its file.
const QString kSendingLogsHint = "When sending message a detailed sending log is saved to your computer.  This "
                                 "function removes the old send log files";
const QString kStatisticsHint =
    "QVN maintains a record of the number of users in your database and their subscribes and unsubscribes.  If you "
    "do not need the statistics for prior years you can delete them to save disk space";
const QString kErrorsHint = "QVN maintains a record of subscribes and unsubscribes that have failed due to a invalid "
                            "address or group.  This option deletes old Error records that you have not reprocessed";
const QString kDBLogsHint = "QVN maintains a record of changes to the database (viewable under \"Mailing List "
                            "History\" mode in the main window).  This option archives old records to a file in your "
                            "database folder and remove them from the database";

// Adapter between the DatabaseOptimisationDialogs interface and the free functions below, so that
// callers need to know neither the dialog class nor this folder.
class OptimisationWindows : public DatabaseOptimisationDialogs {
public:
    bool Provided() const override { return true; }
    // The leading :: is needed here and in the next method: without it the name would mean the
    // method itself, which would call itself without end.
    void PromptToOptimizeDatabase() override { ::PromptToOptimizeDatabase(); }
    void PromptToEditOptimizeSettings() override { ::PromptToEditOptimizeSettings(); }
};

}  // namespace

// Builds the controls with no stored values in them; LoadSettings fills them. The kind of dialog
// is fixed here for its whole life, while Toggle changes just the section being shown.
TdlgOptimizeDatabase::TdlgOptimizeDatabase(bool automatic, QWidget* parent)
    : QDialog(parent), lblLastUpdated(new QLabel("Last Optimized:", this)),
      lblDatabaseSize(new QLabel("Database Size:", this)),
      chkOptimize(NewCheck(this, "chkOptimize", "Repack database to recover unused disk space",
                           "When records are removed from your database the space that they occupied may not be "
                           "recovered.  This function compresses and optimizes your database")),
      chkRepair(NewCheck(this, "chkRepair", "Check and repair the database structure",
                         "Checks for errors in the structure of your database and repairs them")),
      chkSendingTasks(
          NewCheck(this, "chkSendingTasks", "Delete completed sending tasks older than", kSendingTasksHint)),
      spnSendingTasks(NewMonths(this, "spnSendingTasks",
                                kSendingTasksHint +
                                    "\nNOTE: If you specify zero then all completed sending tasks will be removed")),
      chkSendingLogs(NewCheck(this, "chkSendingLogs", "Delete sending history older than", kSendingLogsHint)),
      spnSendingLogs(NewMonths(this, "spnSendingLogs",
                               kSendingLogsHint + "\nNOTE: If you specify zero then all sending logs will be deleted")),
      chkStatistics(NewCheck(this, "chkStatistics", "Delete statistics older than", kStatisticsHint)),
      spnStatistics(NewMonths(this, "spnStatistics",
                              kStatisticsHint + "\nNOTE: If you specify zero then all statistics will be removed")),
      chkErrors(NewCheck(this, "chkErrors", "Delete error records older than", kErrorsHint)),
      spnErrors(NewMonths(this, "spnErrors",
                          kErrorsHint + ".\nNOTE: If you specify zero then all error records will be removed")),
      chkDBLogs(NewCheck(this, "chkDBLogs", "Archive history older than", kDBLogsHint)),
      spnDBLogs(
          NewMonths(this, "spnDBLogs", kDBLogsHint + "\nNOTE: If you specify zero then all logs will be archived")),
      chkUpdateCounts(NewCheck(
          this, "chkUpdateCounts", "Recalculate database counts",
          "To improve database performance QVN caches the counts of some internal values such as members in a group. "
          " This function checks that all counts are accurate. NOTE: This function takes a LONG time to perform on a "
          "large mailing list")),
      chkDeleteUpgradeFiles(NewCheck(this, "chkDeleteUpgradeFiles", "Delete upgrade backup files",
                                     "When upgrading your database QVN will make a copy of the old database in case "
                                     "of error. You can delete this backup when you are confident your database is "
                                     "working correctly")),
      lnkSelectAll(NewLink(this, "lnkSelectAll", "Select All")),
      lnkDeselectAll(NewLink(this, "lnkDeselectAll", "Deselect All")), lnkToggle(NewLink(this, "lnkToggle", "Toggle")),
      m_automatic(automatic)
{
    setObjectName("dlgOptimizeDatabase");
    setWindowTitle(automatic ? "Automatic Optimization Settings" : "Optimize Database Now");
    lblLastUpdated->setObjectName("lblLastUpdated");
    lblDatabaseSize->setObjectName("lblDatabaseSize");
    lnkToggle->setToolTip("Toggle between settings for automatic and manual optimization");

    auto* intro = new QLabel("Optimize regularly to improve the speed of your database and save disk space", this);
    intro->setObjectName("Label1");
    intro->setWordWrap(true);
    auto* functions = new QLabel("<b>Optimization Tasks</b>", this);
    functions->setObjectName("lblFunctions");

    auto* tasks = new QGridLayout;
    tasks->setColumnStretch(0, 1);
    int row = 0;
    // Puts one task into the grid and moves on to the next row. A task with an age also gets its
    // months field, a label and the connection that enables the field with its box. The lambda
    // captures the local row by reference, so it must not be kept beyond the constructor.
    const auto addRow = [&](QCheckBox* box, QSpinBox* spin) {
        tasks->addWidget(box, row, 0);
        if (spin) {
            tasks->addWidget(spin, row, 1);
            auto* months = new QLabel("months", this);
            // The name carries the grid row, so the labels run from lblMonths2 (sending tasks) to
            // lblMonths6 (history). Moving or inserting a task renames them.
            months->setObjectName(QStringLiteral("lblMonths%1").arg(row));
            months->setBuddy(spin);
            tasks->addWidget(months, row, 2);
            connect(box, &QCheckBox::toggled, this, &TdlgOptimizeDatabase::ControlStatusChanged);
        }
        ++row;
    };
    addRow(chkOptimize, nullptr);
    addRow(chkRepair, nullptr);
    addRow(chkSendingTasks, spnSendingTasks);
    addRow(chkSendingLogs, spnSendingLogs);
    addRow(chkStatistics, spnStatistics);
    addRow(chkErrors, spnErrors);
    addRow(chkDBLogs, spnDBLogs);
    addRow(chkUpdateCounts, nullptr);
    addRow(chkDeleteUpgradeFiles, nullptr);

    auto* links = new QHBoxLayout;
    links->addWidget(lnkSelectAll);
    links->addWidget(lnkDeselectAll);
    links->addStretch(1);
    links->addWidget(lnkToggle);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(lblLastUpdated);
    layout->addWidget(lblDatabaseSize);
    layout->addSpacing(6);
    layout->addWidget(functions);
    layout->addLayout(tasks);
    layout->addLayout(links);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // The links go through lambdas because SelectAll needs an argument that the signal does not
    // supply.
    connect(lnkSelectAll, &TLinkLabel::Clicked, this, [this] { SelectAll(true); });
    connect(lnkDeselectAll, &TLinkLabel::Clicked, this, [this] { SelectAll(false); });
    connect(lnkToggle, &TLinkLabel::Clicked, this, &TdlgOptimizeDatabase::Toggle);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgOptimizeDatabase::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgOptimizeDatabase::reject);
}

// Also serves as the reload after a toggle, so it must set everything that differs between the two
// sections. An exception anywhere ends in one message and false, and both prompts then do not open
// the dialog.
bool TdlgOptimizeDatabase::LoadSettings()
{
    try {
        const DateTime last = Instance<TProgramSettings>().AutomatedDBOptimizeLastOptimizeDate;
        // A date whose day number is zero or less stands for no run so far.
        lblLastUpdated->setText("Last Optimized: " +
                                (last.Days() <= 0 ? QStringLiteral("Never")
                                                  : DateTimeText(DateTextKind::ShortDateTime, 0, u" ", last, true)));
        // The call needs a variable for the number of files; only the size is used here.
        int files = 0;
        const qint64 size = GetDatabaseFilesInfo(GetDatabasePath(), files);
        // A size of zero hides the label instead of showing an empty figure. Visibility is set in
        // both directions, since a reload may find a different size.
        lblDatabaseSize->setVisible(size > 0);
        if (size > 0)
            lblDatabaseSize->setText("Database Size: " + SizeText(size));

        // The section is worked out from two flags: the automatic dialog starts with true !=
        // false, which gives the automatic choices, and after one toggle true != true gives the
        // manual ones.
        const OptimizeChoices c = LoadOptimizeChoices(ShowsAutomaticChoices());
        chkOptimize->setChecked(c.Optimize);
        chkRepair->setChecked(c.Repair);
        chkSendingTasks->setChecked(c.SendingTasks);
        spnSendingTasks->setValue(c.SendingTasksMonths);
        chkSendingLogs->setChecked(c.SendingLogs);
        spnSendingLogs->setValue(c.SendingLogsMonths);
        chkStatistics->setChecked(c.Statistics);
        spnStatistics->setValue(c.StatisticsMonths);
        chkErrors->setChecked(c.Errors);
        spnErrors->setValue(c.ErrorsMonths);
        chkDBLogs->setChecked(c.DBLogs);
        spnDBLogs->setValue(c.DBLogsMonths);
        chkUpdateCounts->setChecked(c.UpdateCounts);
        // These two choices have no control. They are kept in members so that Choices can return
        // them and saving does not replace them with defaults.
        m_updateUserGroupCounts = c.UpdateUserGroupCounts;
        m_checkForOldTempFiles = c.CheckForOldTempFiles;
        // This depends on the kind of dialog, not on the section shown, so toggling the manual
        // dialog does not hide the box. Its tick is not loaded from the settings either: it starts
        // clear and has to be given anew in each dialog.
        chkDeleteUpgradeFiles->setVisible(!m_automatic && HasUpgradeBackup());
        // A check box signals toggled only when its state changes. A task that is stored as off
        // and was already off sends nothing, and its months field would stay enabled without this
        // call.
        ControlStatusChanged();
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("TdlgOptimizeDatabase.LoadSettings", "%s", ErrorText(error));
        ShowError("An error was encountered loading your optimize settings.");
        return false;
    }
}

// Called both while the dialog is open and after exec has returned. The upgrade box is therefore
// tested with isHidden, which reports the box's own state; isVisible would be false for every
// control once the dialog is closed. The test also drops a tick that SelectAll gave to the box
// while it was hidden.
OptimizeChoices TdlgOptimizeDatabase::Choices() const
{
    return {.Optimize = chkOptimize->isChecked(),
            .Repair = chkRepair->isChecked(),
            .SendingTasks = chkSendingTasks->isChecked(),
            .SendingTasksMonths = spnSendingTasks->value(),
            .SendingLogs = chkSendingLogs->isChecked(),
            .SendingLogsMonths = spnSendingLogs->value(),
            .Statistics = chkStatistics->isChecked(),
            .StatisticsMonths = spnStatistics->value(),
            .Errors = chkErrors->isChecked(),
            .ErrorsMonths = spnErrors->value(),
            .DBLogs = chkDBLogs->isChecked(),
            .DBLogsMonths = spnDBLogs->value(),
            .UpdateCounts = chkUpdateCounts->isChecked(),
            .DeleteUpgradeFiles = !chkDeleteUpgradeFiles->isHidden() && chkDeleteUpgradeFiles->isChecked(),
            .UpdateUserGroupCounts = m_updateUserGroupCounts,
            .CheckForOldTempFiles = m_checkForOldTempFiles};
}

bool TdlgOptimizeDatabase::SaveSettings()
{
    try {
        // Goes through Choices, so what is stored and what is run come from the same reading of
        // the controls.
        SaveOptimizeChoices(Choices(), ShowsAutomaticChoices());
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("TdlgOptimizeDatabase.SaveSettings", "%s", ErrorText(error));
        ShowError("An error was encountered saving your optimize settings.");
        return false;
    }
}

void TdlgOptimizeDatabase::accept()
{
    // Saving happens on OK alone; Cancel goes to reject and writes nothing.
    SaveSettings();
    QDialog::accept();
}

// Disabling a months field keeps its number, so the age is still stored and returns when the task
// is ticked again.
void TdlgOptimizeDatabase::ControlStatusChanged()
{
    spnSendingTasks->setEnabled(chkSendingTasks->isChecked());
    spnSendingLogs->setEnabled(chkSendingLogs->isChecked());
    spnStatistics->setEnabled(chkStatistics->isChecked());
    spnErrors->setEnabled(chkErrors->isChecked());
    spnDBLogs->setEnabled(chkDBLogs->isChecked());
}

// Each box that changes sends toggled, which brings the months fields into line without a further
// call. The upgrade box is included even when hidden; Choices leaves it out then.
void TdlgOptimizeDatabase::SelectAll(bool on)
{
    for (QCheckBox* box : {chkOptimize, chkRepair, chkSendingTasks, chkSendingLogs, chkStatistics, chkErrors, chkDBLogs,
                           chkUpdateCounts, chkDeleteUpgradeFiles})
        box->setChecked(on);
}

void TdlgOptimizeDatabase::Toggle()
{
    // The flag must flip before the reload, because LoadSettings derives the section from it. The
    // reload overwrites the controls, so edits not yet stored are dropped, and OK stores the
    // section on show at that moment.
    m_toggled = !m_toggled;
    LoadSettings();
}

void PromptToOptimizeDatabase()
{
    // Done before the dialog opens, so it happens on Cancel too.
    SaveAllSettings();
    // Declared outside the block so that the choices outlive the dialog. The block destroys the
    // dialog before the tasks start, so that no window of it is left during the work.
    OptimizeChoices choices;
    {
        TdlgOptimizeDatabase dialog(false, QApplication::activeWindow());
        // The order matters: when loading fails the user has already been told, and exec is not
        // reached.
        if (!dialog.LoadSettings() || dialog.exec() != QDialog::Accepted)
            return;
        choices = dialog.Choices();
    }
    PerformSelectedOptimizationTasks(choices, false);
}

void PromptToEditOptimizeSettings()
{
    // Only edits the settings. accept has stored them by the time exec returns, so its result is
    // not needed.
    TdlgOptimizeDatabase dialog(true, QApplication::activeWindow());
    if (dialog.LoadSettings())
        dialog.exec();
}

void ProvideOptimizeDatabaseDialogs()
{
    // Binds the interface to the class above; code that asks for DatabaseOptimisationDialogs
    // reaches these dialogs once this has run.
    Provide<DatabaseOptimisationDialogs, OptimisationWindows>();
}
