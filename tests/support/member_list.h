#pragma once

#include <QString>

/// A list of many members made at once: its tables are created as the program creates them, then the members, the
/// groups and the memberships are written in one SQL transaction, with the indexes built after the rows. Far quicker
/// than an import, and the same rows as an import of these members would give.
///
/// Member n (from 0) has the address "member<n>@mail<n % 997>.example.org", the name "First<n % 5003> Last<n>",
/// one of eight cities, and belongs to group "Group <n % Groups + 1>". Every tenth member is checked.
struct MemberListSpec {
    QString Folder;  ///< The list's folder, made when missing.
    qint64 Members = 0;
    int Groups = 10;
};

/// Empty when the list is made; else what went wrong.
QString BuildMemberList(const MemberListSpec& spec);

/// Group n's name, for n from 1.
QString MemberListGroupName(int group);
