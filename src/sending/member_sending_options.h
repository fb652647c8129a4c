#pragma once

#include "foundation/ini_file.h"

#include <QString>
#include <QStringList>

// The options of members' posts to the list: who may post, where a post goes, and how it is forwarded. The one
// object is Instance<TMemberSendingOptions>(); the list layer reads its rights (MemberCanSend in
// members/group_filter.h), the incoming mail its moderation and recognition, and the forwarding the rest. Kept in
// Settings.ini, section Member_Sending, and in four text files of the settings folder.

/// How the group of a post is written into its subject. Stored; keep the values.
enum class GroupInSubject { AddTag = 0, LeaveAlone = 1, RemoveTags = 2 };

class TMemberSendingOptions {
public:
    bool SendWarningMessage = false;  ///< Tell a member whose post was refused, with the notice file.
    bool ForwardInPlainText = false;
    bool ForwardAttachments = true;
    int ForwardGroupInSubject = static_cast<int>(GroupInSubject::LeaveAlone);
    /// "D" the group's or the forwarding sender's address, "S" the poster's, else a fixed address that may start
    /// with "%Group%".
    QString ForwardedMessageSenderEmailOption = QStringLiteral("D");
    /// "G" the group's list name, "D" the name of the group's or the forwarding sender's address, "S" the poster's,
    /// else a text with "%Group%", "%FullName%", "%FirstName%" and "%LastName%".
    QString ForwardedMessageSenderNameOption = QStringLiteral("G");
    int MemberSendingModeration = 0;
    QString MemberSendingDefaultGroup;  ///< For posts that name no group.
    bool AddMembersMessageHeader = true;
    QStringList HeaderPlain;
    QStringList HeaderHTML;
    bool AddMembersMessageFooter = true;
    QStringList FooterPlain;
    QStringList FooterHTML;
    int ForwardingGroup = 0;
    /// 0 anyone, 1 members with sending rights, 2 those also in the target group, 3 the listed addresses, 4 the
    /// members of one group.
    int ForwardingRights = 2;
    QString ForwardingAddresses;
    QString PermittedMemberSendingGroup;
    int MemberMessageDetermination = 1;
    bool DefaultNoMemberSending = true;  ///< New members get no sending rights.
    bool AlsoSendToSubGroups = false;
    bool AddMemberMessagesToMembersHistory = false;
    bool AllowMemberSending = false;

    /// The keys, and the header and footer files of the folder (the settings folder when none is given).
    void Load(const IniFile& ini, const QString& folder = {});
    void Save(IniFile& ini, const QString& folder = {}) const;

    /// The text above a post, HTML or plain; with leadingBreak it starts on a line of its own.
    QString GetHeader(bool html, bool leadingBreak) const;
    QString GetFooter(bool html, bool leadingBreak) const;

    /// Member sending and the warning are on, and the notice file exists.
    bool CanSendWarningMessage() const;
};

/// The notice for a member whose post was not forwarded.
QString GetUnforwardableMessageFile();
