#pragma once

#include "mailstore/mail_program/outlook_folders.h"
#include "mailstore/outbox_delivery.h"

#include <QString>

#include <memory>

struct TDebugSettings;
struct TOutlookSettings;
class MailProgramHost;

// The program's one desktop mail store as the mail program's stand-in: the application over the store whose root
// the mail program's settings name, with what the program keeps of the mail program for the run. The program builds
// it once where it starts, from its settings records and its MailProgramHost, and passes it by reference to what
// reads the store: the retrieval, the folder runs, the contact synchronisation and export, the sending through the
// mail program and the windows that browse its folders. A test builds its own over the settings it set.
//
// The store itself (mailstore/mail_store.h) is made from the settings on first use and made anew only when the
// settings' store root has changed since; the earlier stores stay for the run, since a caller may still hold their
// folders and items.

/// The account name last turned into its send stamp, and that stamp.
struct TCachedAccountSendStamp {
    QString AccountName;
    QString SendStamp;
};

/// The sender retrievals of a run that failed in a row, and whether the user was warned of it once.
struct SenderRetrievalState {
    int Failures = 0;
    bool Warned = false;
};

class MailProgram {
public:
    MailProgram(TOutlookSettings& settings, const TDebugSettings& debug, MailProgramHost& host);
    MailProgram(const MailProgram&) = delete;
    MailProgram& operator=(const MailProgram&) = delete;

    /// The settings that the store is built from; the routines also read and store the mail program's choices
    /// there.
    TOutlookSettings& Settings() const { return m_settings; }
    /// The ways of reaching the mail program that the debug settings choose.
    const TDebugSettings& Debug() const { return m_debug; }
    MailProgramHost& Host() const { return m_host; }

    OutlookApplication& Application() { return m_application; }
    /// The store of the settings' root now: the application's namespace's, made anew only when the root changed.
    MailStore& Store() { return m_application.GetNameSpace(QStringLiteral("MAPI")).Store(); }
    OutlookClassRegistry& ClassRegistry() { return *m_classes; }
    /// The class definitions of a machine whose definitions differ from the store's own.
    void UseClassRegistry(std::unique_ptr<OutlookClassRegistry> classes) { m_classes = std::move(classes); }
    const ContactsFolder& Contacts() const { return m_contacts; }
    /// The program's deliveries from the Outbox, one at a time.
    OutboxDeliveries& Deliveries() { return m_deliveries; }

    QString ClassName;  ///< Of the application, empty until looked up.
    int VersionClass = 0;
    bool ExtendedMapiStarted = false;
    std::shared_ptr<MapiUtils> Utils;
    SenderRetrievalState SenderRetrieval;
    /// Cleared before each delivery run.
    TCachedAccountSendStamp SendStamp;

private:
    TOutlookSettings& m_settings;
    const TDebugSettings& m_debug;
    MailProgramHost& m_host;
    ContactsFolder m_contacts;
    OutboxDeliveries m_deliveries;
    std::unique_ptr<OutlookClassRegistry> m_classes;
    OutlookApplication m_application;
};
