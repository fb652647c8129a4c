/*
 * Exports the message stored in the current row of one of two cursors to a temporary file and
 * hands its path back through the reference parameter. The path is cleared first and set only
 * after the commit, so a path that is not empty names a completely written file.
 */
#include "database/subscribe_message_file.h"

#include "database/data_module.h"
#include "database/tables/link_table.h"
#include "database/tables/processing_error_table.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/files.h"
#include "foundation/prompts.h"

#include <QSaveFile>

void SaveSubscribeMessageToFile(const Table& table, bool showError, QString& path)
{
    path.clear();
    TdmQV& dm = dmQV();
    QByteArray message;
    QString extension;
    DateTime stored;
    try {
        if (&table == &dm.tblErrors) {
            message = dm.tblErrors.Get(ProcessingError::SubscribeMessage);
            extension = dm.tblErrors.Get(ProcessingError::SubscribeMessageExt);
            stored = dm.tblErrors.Get(ProcessingError::Date);
        } else {
            message = dm.tblLinks.Get(Link::SubscribeMessage);
            extension = dm.tblLinks.Get(Link::SubscribeMessageExt);
            stored = dm.tblLinks.Get(Link::InsertionDate);
        }
        // A row without a message is no error: nothing is shown, even with showError.
        if (extension.isEmpty() || message.isEmpty())
            return;
        const QString fileName = DateTimeStampedFileName(TempFolder() + "Message." + extension, "_", stored);
        // QSaveFile puts the data under the final name only at commit, so a failed write leaves no
        // partial file there.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size() || !file.commit())
            throw EError(file.errorString());
        path = fileName;
    } catch (const std::exception& error) {
        path.clear();
        AddToDebugLog("SaveSubscribeMessageToFile", "ERROR: %s", error);
        if (showError)
            ShowError("An error was encountered saving the current message");
    }
}
