#include "mailstore/mail_program/mail_program.h"

MailProgram::MailProgram(TOutlookSettings& settings, const TDebugSettings& debug, MailProgramHost& host)
    : m_settings(settings), m_debug(debug), m_host(host), m_contacts(settings),
      m_classes(std::make_unique<OutlookClassRegistry>(settings)),
      m_application(settings, host, m_contacts, m_deliveries)
{
}
