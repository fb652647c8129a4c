// What the editor frame needs of the attachments list while the list's own file does not define it yet: no entries
// and nothing to set up. The list's own definitions take the place of these.

#include "ui/editor/attachments_frame.h"

__attribute__((weak)) void TfraAttachment::Initialize(bool, bool, AddCheck, Notify) {}

__attribute__((weak)) const QStringList& TfraAttachment::GetAttachments() const
{
    static const QStringList none;
    return none;
}
