/*
 * Gives each page its object name and a default write-back that saves all its bindings just once.
 */
#include "ui/options/options_page.h"

OptionsPage::OptionsPage(OptionsDialogContext& context, OptionsPageIndex index) : m_context(context), m_index(index)
{
    setObjectName(QString("tabOptionsPage%1").arg(int(index)));
}

void OptionsPage::WriteBack(OptionsWriteBack /*piece*/)
{
    if (m_written)
        return;
    m_written = true;
    m_bindings.Save();
}
