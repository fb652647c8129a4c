#include "ui/options/signature_editor_dialog.h"

bool PromptToEditSignature(QWidget*, const QString&, const QString&, QStringList&, QStringList&)
{
    return false;  // PENDING
}
