#pragma once

#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class TdmImportWithSM;

// The source controls of the windows that read a source through the import engine (the import wizard and the
// recipients-file dialog): the file box and its label, the list of worksheets or tables and its label, and the header
// box, set up from the engine's source.

struct ImportSourceControls {
    QLineEdit* FileBox = nullptr;
    QLabel* FileLabel = nullptr;
    QComboBox* TableList = nullptr;
    QLabel* TableLabel = nullptr;
    QCheckBox* HeaderBox = nullptr;
};

/// Sets the controls up for the engine's current source, which the file box gives when the engine has none: the
/// labels name a file or a data source, a worksheet or a table; the table list is filled from the source, with the
/// table of the last load selected, and shown (hideTableControls) or enabled only for sources that need a table; the
/// header box is enabled only where the source's first row may name the columns. Empties the engine's table. The
/// table list gives no change signal while it is filled.
void UpdateControls(TdmImportWithSM& engine, const ImportSourceControls& controls, bool hideTableControls);

/// Asks for an import file, starting in the folder of the file box's text; the chosen file becomes the engine's
/// source and the file box's text. False when none was chosen.
bool PromptForImportFilename(TdmImportWithSM& engine, QLineEdit& fileBox);

/// Asks for an ODBC connection string, starting from the file box's text; a changed one becomes the engine's source,
/// in the data-source mode, and the file box's text. False when it was cancelled or left unchanged.
bool PromptForDataSource(TdmImportWithSM& engine, QWidget* parent, QLineEdit& fileBox);

/// The "Data Source" dialog: edits a connection string, which "Test Connection" tries. Nothing when cancelled.
std::optional<QString> EditConnectionString(QWidget* parent, const QString& connectionString);
