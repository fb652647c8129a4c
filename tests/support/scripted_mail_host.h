#pragma once

#include "mailstore/mail_program/mail_program_host.h"

#include <functional>

// A program for the store's stand-in of the mail program, with the answers that a test sets: the profile, what the
// question about directory addresses does, and the window in front.

class ScriptedMailHost : public MailProgramHost {
public:
    QString ProfileName() override { return Profile; }
    QString ProfilePassword() override { return Password; }
    void AskRetrieveExchangeAddresses() override
    {
        ++Asked;
        if (OnAsk)
            OnAsk();
    }
    OutlookExplorer* ActiveExplorer() override { return Front; }
    QList<OutlookExplorer*> Explorers() override
    {
        return Front ? QList<OutlookExplorer*>{Front} : QList<OutlookExplorer*>();
    }
    OutlookExplorer* AddExplorer(const OutlookFolderObject&, int) override { return nullptr; }

    QString Profile;
    QString Password;
    /// Runs when the question is asked, to give the user's answer.
    std::function<void()> OnAsk;
    int Asked = 0;
    OutlookExplorer* Front = nullptr;
};
