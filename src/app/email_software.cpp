/*
 * Switches the e-mail software kind and maps a kind to the sources of the two add-from commands.
 */
#include "app/email_software.h"

#include "foundation/debug_log.h"
#include "foundation/settings/mail_program_settings.h"
#include "platform/program_state.h"
#include "sending/sending_profiles.h"

void SetEmailSoftware(int kind)
{
    TEmailSoftwareSetting& setting = Instance<TEmailSoftwareSetting>();
    AddToDebugLog("SetEmailSoftware", "%d", kind);
    // Compared before the new kind is stored; after the assignment the two would be equal and the
    // cache would stay.
    if (setting.EmailSoftware != kind)
        Instance<TSendingProfiles>().ResetCache();
    setting.EmailSoftware = quint8(kind);
}

EmailSoftwareActionKinds EmailSoftwareActions(int kind)
{
    switch (kind) {
    case 0: return {.AddressBook = 3, .Mail = 3};
    case 1: return {.AddressBook = 0, .Mail = 0};
    case 2: return {.AddressBook = 4, .Mail = 2};
    case 3: return {.AddressBook = 1, .Mail = 1};
    case 4: return {.AddressBook = 2, .Mail = 2};
    // An unknown kind gets no address book but still the inbox.
    default: return {.AddressBook = 3, .Mail = 2};
    }
}
