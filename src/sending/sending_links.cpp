#include "sending/sending_links.h"

#include "compose/personalization.h"
#include "foundation/address_list_entries.h"
#include "foundation/prompts.h"
#include "platform/program_state.h"
#include "sending/sending_limits.h"

SendingLinks::SendingLinks()
    : GetMemberValues([](QStringList& values, const QStringList& tokens, const QString& groupName, bool interactive) {
          return GetPersonalizationFieldsForCurrentMember(values, tokens, groupName, true, interactive);
      }),
      GetAddressValues([](QStringList& values, const QString& address, const QString& name, const QStringList& tokens) {
          GetPersonalizationFieldsForAddress(values, address, name, tokens, false);
      }),
      GetFileRowValues([](QStringList& values, const QStringList& tokens, bool interactive) {
          return GetPersonalizationFieldsFromRecipientsFile(values, tokens, true, interactive);
      }),
      ShowAddressFailures([](const QStringList& refused) {
          const Answer answer =
              MessageDialog({.Text = AddressFailureHeading(refused.size(), true) + "\n\n" + refused.join('\n'),
                             .Type = MessageType::Warning,
                             .Buttons = {Answer::Ok, Answer::Cancel},
                             .Caption = "Processing Summary"});
          return answer == Answer::Ok;
      }),
      IsSendingRestricted([](int method) { return ::IsSendingRestricted(method); }),
      SendingResumeTimeText([](int method) { return ::SendingResumeTimeText(method, QString()); }),
      UserRecentlyActive([] { return false; }),
      GetPauseAllSendingMoment([] { return Instance<SendingRunState>().PauseAllSendingUntil; }),
      SetPauseAllSendingMoment([](DateTime until) { Instance<SendingRunState>().PauseAllSendingUntil = until; }),
      SetArchivedTasksFolderVisible([](bool) {}), IsTemporaryAttachmentFolder([](const QString&) { return false; }),
      EditCurrentTaskMessage(), EditCurrentTaskSchedule(), EditCurrentSmsTaskMessage(), EditCurrentSmsTaskSchedule()
{
}

RunningSendTask::RunningSendTask(int taskIndex) : m_previous(Instance<SendingRunState>().RunningTaskIndex)
{
    Instance<SendingRunState>().RunningTaskIndex = taskIndex;
}

RunningSendTask::~RunningSendTask()
{
    Instance<SendingRunState>().RunningTaskIndex = m_previous;
}

bool IsSendTaskRunning(int taskIndex)
{
    return taskIndex > 0 && Instance<SendingRunState>().RunningTaskIndex == taskIndex;
}
