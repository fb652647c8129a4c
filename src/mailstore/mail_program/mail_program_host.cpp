#include "mailstore/mail_program/mail_program_host.h"

#include "platform/program_state.h"

MailProgramHost& MailHost()
{
    return Instance<MailProgramHost>();
}
