#include "ui/incoming/command_list_processor.h"

#include "incoming/command_scripts.h"
#include "ui/controls/edit_entries_dialog.h"

#include <QStringList>

void ShowCommandListProcessor(QWidget* owner)
{
    QStringList lines;
    if (!PromptToEditEntries(owner, "Command List Processor", 0, lines, QString(),
                             "Specify a list of commands to process"))
        return;
    ImportVtScriptFile(lines, true);
}
