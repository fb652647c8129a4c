/*
 * Builds five pages of the Options dialog, from Groups to Commands, by passing each one's page
 * index, caption and help topic to MakePendingPage. The context is handed through by reference,
 * and the caller owns the returned page. Index, caption and topic in a call describe the same
 * page, so they change together.
 */
#include "ui/options/options_page.h"

// PENDING
std::unique_ptr<OptionsPage> MakePendingPage(OptionsDialogContext& context, OptionsPageIndex index,
                                             const QString& caption, const QString& topic);

std::unique_ptr<OptionsPage> MakeGroupsPage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::Groups, "Groups", "index17.htm");  // PENDING
}

std::unique_ptr<OptionsPage> MakeEmailProcessingPage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::EmailProcessing, "Email Processing", "index18.htm");  // PENDING
}

std::unique_ptr<OptionsPage> MakeOptInPage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::OptIn, "Double Opt-In", "index76.htm");  // PENDING
}

std::unique_ptr<OptionsPage> MakeAutoEmailsPage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::AutoEmails, "Automatic Emails ", "index20.htm");  // PENDING
}

std::unique_ptr<OptionsPage> MakeCommandsPage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::Commands, "Commands", "index26.htm");  // PENDING
}
