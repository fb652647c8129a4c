/*
 * Makes three pages of the options dialog. Each factory passes its page index, caption and help
 * topic to one shared maker and returns the page it gets; the sending page's caption and topic
 * repeat those that SendingPage reports.
 */
#include "ui/options/options_page.h"

// PENDING
std::unique_ptr<OptionsPage> MakePendingPage(OptionsDialogContext& context, OptionsPageIndex index,
                                             const QString& caption, const QString& topic);

std::unique_ptr<OptionsPage> MakeSendingPage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::Sending, "Sending Email", "index21.htm");  // PENDING
}

std::unique_ptr<OptionsPage> MakeIspLimitsPage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::IspLimits, "ISP Limits", "ISP_Limits.htm");  // PENDING
}

std::unique_ptr<OptionsPage> MakeMemberSendingPage(OptionsDialogContext& context)
{
    return MakePendingPage(context, OptionsPageIndex::MemberSending, "Member Sending", "index23.htm");  // PENDING
}
