#pragma once

#include "foundation/member_address.h"

#include <QList>
#include <QString>

// The nickname files of the older desktop mail program: text files of one entry a line, a keyword, a blank, a name
// (in double quotes when it holds blanks) and a value. An "alias" line gives a nickname its addresses; a "note" line
// of the same nickname right after it gives the details, as fields written "<name:value>". The main file lies in the
// program's data folder, and each further file in its "Nickname" folder makes a group of its own name.

/// One nickname of a file, as the address collection takes it.
struct EudoraNickname {
    QString Nickname;
    QString Addresses;    ///< As the file gives them: several are separated by ",".
    QString FullName;     ///< The note's name, else its first and last name, else the nickname.
    TQVNAddress Details;  ///< Empty without a note.
    QString Group;        ///< The file's group; empty for the main file.
};

/// A nickname file to read, with its group.
struct EudoraNicknameFile {
    QString Path;
    QString Group;
};

/// The nicknames of a file's text, in the file's order.
QList<EudoraNickname> ReadEudoraNicknameText(const QString& text, const QString& group);
/// The nicknames of a file. Raises EError when it cannot be read.
QList<EudoraNickname> ReadEudoraNicknameFile(const EudoraNicknameFile& file);

/// The main file of a data folder, then the files of its "Nickname" folder sorted by name, each named after its
/// group. Empty when the main file does not exist. Names are found in any case, as the files come from a system that
/// ignores it.
QList<EudoraNicknameFile> EudoraNicknameFiles(const QString& dataFolder);
