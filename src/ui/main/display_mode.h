#pragma once

// The main window's display modes: which page the mode tree has chosen. The numbers are stored in the settings, as
// the first figure of the saved display-mode text, and the mode tree finds a mode's node by its image index.

enum TDisplayMode : int {
    dmHome = 0,
    dmFeatures = 1,
    dmMailingList = 2,
    dmAllMembers = 3,
    dmGroups = 4,
    dmFilterSearch = 5,
    dmOtherFilters = 6,
    dmMessageCenter = 7,
    dmOutbox = 8,
    dmCompletedTasks = 9,
    dmAutomatedEmails = 10,
    dmArchivedTasks = 11,
    dmHistory = 12,
    dmProcessingErrors = 13,
    dmPendingDoubleOptIn = 14,
    dmVacationingMembers = 15,
    dmRemovedMembers = 16,
    dmSentMailHistory = 17,
    dmMailingListHistory = 18,
    dmStatistics = 19,
    dmGroupDetail = 20,
    dmGroupCloud = 21,
    dmGroupMembership = 22,
    dmGroupActivityDetail = 23,
    dmGroupActivityGraph = 24,
    dmMemberDetail = 25,
    dmMembershipHistory = 26,
    dmSendingActivityDetail = 27,
    dmSendingActivityGraph = 28,
};

inline constexpr int kDisplayModeCount = 29;

/// All Members, Groups, Filter/Search and Other Filters: the modes that show the member grid with its members.
constexpr bool IsMemberMode(int mode)
{
    return mode >= dmAllMembers && mode <= dmOtherFilters;
}
constexpr bool IsSendingTaskMode(int mode)
{
    return mode >= dmOutbox && mode <= dmArchivedTasks;
}
constexpr bool IsHistoryMode(int mode)
{
    return mode >= dmProcessingErrors && mode <= dmMailingListHistory;
}
constexpr bool IsStatisticsMode(int mode)
{
    return mode >= dmGroupDetail && mode <= dmSendingActivityGraph;
}
/// The parent nodes, which show a section of the feature guide.
constexpr bool IsFeatureGuideMode(int mode)
{
    return mode == dmFeatures || mode == dmMailingList || mode == dmMessageCenter || mode == dmHistory ||
           mode == dmStatistics;
}

/// The pages of the centre, one for each family of modes.
enum class ModePage { Information, MailingList, SendingTasks, History, Statistics, Help };

constexpr ModePage PageOfMode(int mode)
{
    if (IsMemberMode(mode))
        return ModePage::MailingList;
    if (IsSendingTaskMode(mode))
        return ModePage::SendingTasks;
    if (IsHistoryMode(mode))
        return ModePage::History;
    if (IsStatisticsMode(mode))
        return ModePage::Statistics;
    if (IsFeatureGuideMode(mode))
        return ModePage::Help;
    return ModePage::Information;
}
