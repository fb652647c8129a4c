#pragma once

#include "incoming/retrieval_host.h"
#include "platform/program_state.h"
#include "tests/support/test_mail_program.h"

#include <functional>
#include <memory>

/// The incoming mail's host of a test: the layer's own answers, except those that the test sets here.
class TestRetrievalHost : public RetrievalAlone {
public:
    QString Profile;
    QString Password;
    int Registrations = 0;  ///< How often the components were registered.
    bool OnlyPrimaryAddress = true;
    bool ForwardFromListAddress = true;
    /// The member list's mail of remote administration; unset, it raises as the layer's own answer does.
    std::function<bool(const QString& recipient, const QString& group)> MailingList;

    /// The program's RetrievalHost when a test or its fixture provided one, else a fresh one provided now.
    static TestRetrievalHost& Use()
    {
        if (auto* host = dynamic_cast<TestRetrievalHost*>(&RetrievalLayerHost()))
            return *host;
        return Provide<RetrievalHost, TestRetrievalHost>();
    }

    QString ProfileName() override { return Profile; }
    QString ProfilePassword() override { return Password; }
    void RegisterComponents() override { ++Registrations; }
    bool FolderRunsOnlyPrimaryAddress() override { return OnlyPrimaryAddress; }
    bool FolderRunsForwardFromListAddress() override { return ForwardFromListAddress; }
    bool SendMailingList(const QString& recipient, const QString& group) override
    {
        return MailingList ? MailingList(recipient, group) : RetrievalAlone::SendMailingList(recipient, group);
    }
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
