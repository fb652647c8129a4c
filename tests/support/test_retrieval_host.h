#pragma once

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "incoming/remote_admin.h"
#include "incoming/retrieval_host.h"
#include "platform/program_state.h"
#include "tests/support/test_mail_program.h"

#include <functional>
#include <memory>

/// The incoming mail's host of a test: no profile and nothing to register, the auto-responders' and the folder runs'
/// settings as a new program has them, the plain status report of the layer, and the member list's mail and the
/// backup raising "... is not available", except where the test sets an answer here.
class TestRetrievalHost : public RetrievalHost {
public:
    QString Profile;
    QString Password;
    int Registrations = 0;  ///< How often the components were registered.
    bool OnlyPrimaryAddress = true;
    bool ForwardFromListAddress = true;
    /// The member list's mail of remote administration; unset, it raises.
    std::function<bool(const QString& recipient, const QString& group)> MailingList;

    /// The program's RetrievalHost when a test or its fixture provided one, else a fresh one provided now.
    static TestRetrievalHost& Use()
    {
        if (auto* host = dynamic_cast<TestRetrievalHost*>(ProgramState::Current().Existing<RetrievalHost>()))
            return *host;
        return Provide<RetrievalHost, TestRetrievalHost>();
    }

    QString ProfileName() override { return Profile; }
    QString ProfilePassword() override { return Password; }
    void RegisterComponents() override { ++Registrations; }
    bool AutoRespondersSendAcknowledgement() override { return true; }
    bool AutoRespondersSendOptIn() override { return true; }
    bool AutoRespondersCanJoinLockedGroup() override { return true; }
    bool FolderRunsOnlyPrimaryAddress() override { return OnlyPrimaryAddress; }
    bool FolderRunsForwardFromListAddress() override { return ForwardFromListAddress; }
    bool FolderRunsSendOptIn() override { return false; }
    bool FolderRunsSendAcknowledgement() override { return false; }
    bool SendMailingList(const QString& recipient, const QString& group) override
    {
        if (!MailingList)
            throw EError("Exporting the mailing list is not available");
        return MailingList(recipient, group);
    }
    QString StatusReport() override { return BasicStatusReport(); }
    bool BackupMailingList() override { throw EError("The backup is not available"); }
    /// The test's desktop store over its settings record, built on first use.
    MailProgram& DesktopStore() override { return Mail().Program; }
    TestMailProgram& Mail()
    {
        if (!m_mail)
            m_mail = std::make_unique<TestMailProgram>();
        return *m_mail;
    }

private:
    std::unique_ptr<TestMailProgram> m_mail;
};
