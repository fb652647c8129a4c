#include "sending/print_range.h"

#include "foundation/prompts.h"
#include "foundation/text.h"
#include "sending/recipient_chooser.h"

namespace {

bool IsNamed(TRecipientChooser& chooser, const QString& name)
{
    RecipientDetails details;
    if (!chooser.GetCurrentRecipientDetails(details))
        return false;
    return details.Address.compare(name, Qt::CaseInsensitive) == 0 ||
           details.Name.compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool IsPrintStart(TRecipientChooser& chooser, const TPrintExtent& start)
{
    switch (start.Kind) {
    case PrintExtentKind::Open: return true;
    case PrintExtentKind::Number: return chooser.CurrentIndex() >= start.RecipientIndex;
    case PrintExtentKind::FullName: return IsNamed(chooser, start.FullName);
    }
    return true;
}

bool IsPrintEnd(TRecipientChooser& chooser, const TPrintExtent& finish)
{
    switch (finish.Kind) {
    case PrintExtentKind::Open: return false;
    case PrintExtentKind::Number: return chooser.CurrentIndex() >= finish.RecipientIndex;
    case PrintExtentKind::FullName: return IsNamed(chooser, finish.FullName);
    }
    return false;
}

bool SkipToPrintStart(TRecipientChooser& chooser, const TPrintExtent& start, const TPrintExtent& finish,
                      const PrintProgress& progress)
{
    chooser.FirstRecipient();
    while (!IsPrintStart(chooser, start)) {
        if (progress && !progress(QString("Skipping recipient %1").arg(FormatThousands(chooser.CurrentIndex() + 1))))
            return false;
        if (IsPrintEnd(chooser, finish)) {
            ShowInformation("You have reached your finishing address before your starting address was found!");
            return false;
        }
        if (!chooser.NextRecipient() && !IsPrintStart(chooser, start)) {
            ShowInformation("The address you specified from which to start printing was not found.");
            return false;
        }
    }
    return true;
}
