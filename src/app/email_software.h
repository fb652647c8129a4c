#pragma once

/// Makes the kind (an EmailSoftwareKind) the e-mail software that the program works with. The profiles' effective
/// methods follow the kind, so those kept from earlier look-ups are read again; the commands of the main window
/// follow at their next update.
void SetEmailSoftware(int kind);

/// The kinds of the main window's two add-from commands that follow the e-mail software: the address book
/// (0 the mail program's contacts, 1 a vCard address book, 2 a nicknames file, 3 none, 4 a folder of contact files)
/// and the mail (0 the mail program's folders, 1 a message store file, 2 the inbox of the e-mail software, 3 none).
struct EmailSoftwareActionKinds {
    int AddressBook = 3;
    int Mail = 3;
};
EmailSoftwareActionKinds EmailSoftwareActions(int kind);
