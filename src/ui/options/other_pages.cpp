/*
 * Makes four pages of the Options dialog by handing MakePendingPage the page's index, caption and
 * help topic. The context goes through unchanged, and the makers share no state. The index has to
 * match the page's place in OptionsPageFactories, since the dialog looks pages up by
 * OptionsPageIndex.
 */
#include "ui/options/options_page.h"

// PENDING
std::unique_ptr<OptionsPage> MakePendingPage(OptionsDialogContext& context, OptionsPageIndex index,
                                             const QString& caption, const QString& topic);

std::unique_ptr<OptionsPage> MakeBlockingPage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::Blocking, "Blocking", "index25.htm");  // PENDING
}

std::unique_ptr<OptionsPage> MakeDeliveryFailurePage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::DeliveryFailure, "Delivery Failure", "index27.htm");  // PENDING
}

std::unique_ptr<OptionsPage> MakeDatabasePage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::Database, "Database", "Database_Options.htm");  // PENDING
}

std::unique_ptr<OptionsPage> MakeOtherPage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::Other, "Other", "index28.htm");  // PENDING
}
