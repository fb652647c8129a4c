/*
 * Sets up the widgets that describe an import source and asks the user for a new one. The two
 * prompts hand a chosen source to the engine and then show it in the file box; when they return
 * false, the box keeps its text. UpdateControls works the other way: it reads the engine and
 * derives the labels, the table list and the header box from the type of the source, so it is the
 * call to make after a prompt has returned true. A connection string may hold a password, so it
 * goes through MaskConnectionPassword before it reaches the debug log or an error message.
 */
#include "ui/exchange/import_source_controls.h"

#include "exchange/import_engine.h"
#include "exchange/import_file.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives the widget its object name and hands it back with its own type, so that a widget can be
// created, named and stored in one expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

/// Tries the connection by reading its tables; tells the user what came of it.
void TestConnection(const QString& connectionString)
{
    constexpr char kTag[] = "TestConnection";
    AddToDebugLog(kTag, "Source: %s", MaskConnectionPassword(connectionString));
    if (connectionString.trimmed().isEmpty()) {
        ShowInformation("You have not entered a connection string.");
        return;
    }
    // The test uses a reader of its own and takes no engine, so trying a string leaves the current
    // import source as it is. A null reader is reported apart from a connection that fails.
    const std::unique_ptr<ImportReader> reader = MakeImportReader(ImportSourceType::DataSource, connectionString);
    if (!reader) {
        ShowError("The connection failed: data sources cannot be read on this system.");
        return;
    }
    try {
        const auto hourglass = ShowHourglass();
        const QStringList tables = reader->TableNames(connectionString);
        ShowInformation(Format("The connection succeeded. The data source holds %d tables.", tables.size()));
    } catch (const std::exception& error) {
        // The reason may quote the connection string.
        const QString reason = MaskConnectionPassword(ErrorText(error));
        AddToDebugLog(kTag, "Error: %s", reason);
        ShowError("The connection failed: " + reason);
    }
}

}  // namespace

void UpdateControls(TdmImportWithSM& engine, const ImportSourceControls& controls, bool hideTableControls)
{
    constexpr char kTag[] = "UpdateControls";
    AddToDebugLog(kTag, "Start");
    const auto hourglass = ShowHourglass();
    QComboBox* tableList = controls.TableList;
    // Holds to the end of the function, so clearing, filling and selecting reach no slot; a caller
    // that needs the selected table reads it from the list afterwards. QSignalBlocker accepts a
    // null pointer, so this may stand before the check.
    const QSignalBlocker blocker(tableList);
    if (tableList)
        tableList->clear();
    engine.ResetContent();
    // The engine's source wins over the text of the box, which serves just when the engine has
    // none. This is settled before the type is read, because the labels and the table list depend
    // on it.
    if (controls.FileBox) {
        if (!engine.SourceName().isEmpty())
            controls.FileBox->setText(engine.SourceName());
        else
            engine.SetSourceNameIfEmpty(controls.FileBox->text());
    }
    const ImportSourceType type = engine.SourceType();
    if (controls.FileLabel)
        controls.FileLabel->setText(engine.DataSourceMode() ? "Data Sou&rce:" : "&Filename:");
    if (controls.TableLabel)
        controls.TableLabel->setText(
            type == ImportSourceType::DataSource || type == ImportSourceType::Access ? "&Table Name:" : "&Worksheet:");
    const bool needsTable = NeedsTableName(type);
    for (QWidget* widget : {static_cast<QWidget*>(controls.TableLabel), static_cast<QWidget*>(tableList)}) {
        if (!widget)
            continue;
        // When hiding, the widgets are also enabled again, since an earlier call may have disabled
        // them for want of a choice. Otherwise they keep their place in the window and are greyed
        // out.
        if (hideTableControls) {
            widget->setVisible(needsTable);
            widget->setEnabled(true);
        } else {
            widget->setEnabled(needsTable);
        }
    }
    if (controls.HeaderBox)
        controls.HeaderBox->setEnabled(!IsDatabaseSource(type));
    // From here on the source itself is read, so there must be a source, a list to fill and a type
    // that has tables. Otherwise the list stays empty.
    if (engine.SourceName().isEmpty() || !tableList || !needsTable)
        return;
    try {
        tableList->addItems(engine.TableNames());
        // MatchFixedString ignores case, so "sheet1" finds "Sheet1". A table that is no longer
        // there gives -1, and the first one is selected.
        const int last = tableList->findText(engine.LastTableName(), Qt::MatchFixedString);
        if (tableList->count() > 0)
            tableList->setCurrentIndex(last >= 0 ? last : 0);
    } catch (const std::exception& error) {
        // The failure is logged without a message to the user, and the code goes on, so that a
        // list left empty is disabled below.
        AddToDebugLog(kTag, "Error: %s", MaskConnectionPassword(ErrorText(error)));
    }
    if (tableList->isEnabled()) {
        // With no table or a single one there is nothing to choose: 1 entry disables the list, 2
        // enable it. A single table stays selected, so currentText still gives its name.
        const bool choice = tableList->count() > 1;
        tableList->setEnabled(choice);
        if (controls.TableLabel)
            controls.TableLabel->setEnabled(choice);
    }
}

bool PromptForImportFilename(TdmImportWithSM& engine, QLineEdit& fileBox)
{
    if (!engine.PromptForImportFilename(fileBox.text()))
        return false;
    // The name is taken back from the engine, so that the box and the engine show the same source.
    fileBox.setText(engine.SourceName());
    return true;
}

bool PromptForDataSource(TdmImportWithSM& engine, QWidget* parent, QLineEdit& fileBox)
{
    const QString current = fileBox.text();
    // Outside the data-source mode the box holds a file name, which is no start for a connection
    // string, so the dialog opens empty.
    const std::optional<QString> chosen = EditConnectionString(parent, engine.DataSourceMode() ? current : QString());
    // An equal string counts as unchanged just in the data-source mode. Coming from a file, the
    // string is accepted even if it equals the box's text, because the mode changes.
    if (!chosen || chosen->trimmed().isEmpty() || (engine.DataSourceMode() && *chosen == current))
        return false;
    engine.SetDataSource(*chosen);
    fileBox.setText(*chosen);
    AddToDebugLog("PromptForDataSource", "Source: %s", MaskConnectionPassword(*chosen));
    return true;
}

std::optional<QString> EditConnectionString(QWidget* parent, const QString& connectionString)
{
    QDialog dialog(parent);
    dialog.setObjectName("dlgDataSource");
    dialog.setWindowTitle("Data Source");
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = Named(new QLabel("&Connection string of the ODBC data source:"), "lblConnectionString");
    auto* edit = Named(new QLineEdit(connectionString), "edtConnectionString");
    label->setBuddy(edit);
    auto* hint = Named(new QLabel("For example: DSN=Members;UID=ann;PWD=secret"), "lblConnectionHint");
    hint->setEnabled(false);
    auto* test = Named(new QPushButton("&Test Connection"), "btnTestConnection");
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(hint, 1);
    testRow->addWidget(test, 0, Qt::AlignTop);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addLayout(testRow);
    layout->addStretch(1);

    auto* buttons = new QDialogButtonBox;
    auto* ok = Named(buttons->addButton(QDialogButtonBox::Ok), "btnOK");
    Named(buttons->addButton(QDialogButtonBox::Cancel), "btnCancel");
    layout->addWidget(buttons);
    const auto updateButtons = [edit, ok, test] {
        const bool given = !edit->text().trimmed().isEmpty();
        ok->setEnabled(given);
        test->setEnabled(given);
    };
    // Called once by hand, because textChanged does not fire for the text that the edit was
    // created with.
    updateButtons();
    QObject::connect(edit, &QLineEdit::textChanged, &dialog, updateButtons);
    QObject::connect(test, &QPushButton::clicked, &dialog, [edit] { TestConnection(edit->text().trimmed()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    // The width follows the font: at least 44 times the width of an M, or more if the layout asks
    // for it. The height stays at what the layout asks for.
    const int em = dialog.fontMetrics().horizontalAdvance('M');
    dialog.resize(std::max(em * 44, dialog.sizeHint().width()), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Blanks at the ends are dropped, as they are for the test, so the string returned is the one
    // that was tried: "  DSN=Members " gives "DSN=Members".
    return edit->text().trimmed();
}
