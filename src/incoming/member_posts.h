#pragma once

#include "foundation/ini_file.h"
#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

class TRetrievalRun;

// The two kinds of incoming mail that the retrieval run answers itself: members' posts to the list, forwarded to
// their groups when the sender may post, and messages that match an auto-responder rule. Both read the current
// message of the run.

/// Whether the current message is a member's post, by how the member-sending options recognise one. Always false
/// when the run does not look for posts.
bool IsMembersMessage(const TRetrievalRun& run);

/// The groups named by the local parts of the recipients, as a comma list. A first recipient meaning all groups is
/// the whole answer; later ones of that kind are ignored, and so are names of no group.
QString GetGroupsFromToRecipients(const QStringList& recipients);

/// Where the post goes, by the member-sending options. The group may hold a text even when nothing usable was
/// found (an unknown group between brackets); an empty group with true means no group at all.
bool GetDestGroupForMembersMessage(const TRetrievalRun& run, QString& group);

/// Checks the post's group and the sender's rights, asks the list owner when moderation wants that, and forwards
/// it. True when the post was dealt with: forwarded, or refused with a notice sent to its sender. The owner may
/// have edited subject and bodies of the run's message.
bool ForwardMembersMessage(TRetrievalRun& run, const QString& storedFile);

/// Tells the sender why a post was not forwarded, with the notice file. An empty key is chosen by how posts are
/// recognised. True when the notice was queued.
bool SendInvalidMemberMessageNotice(const TRetrievalRun& run, const QString& key, const QString& group);

/// The question put to the list owner before a post is forwarded.
QString MakeForwardConfirmationPrompt(const TSmtpAddress& sender, const QString& group, bool isMember, bool canSend);

/// Reads the rules that take part in this run into its pre-filter. Once a run, on its first message.
void LoadResponderRules(TRetrievalRun& run);
/// Tries the rules of the run on the current message; true when one answered it.
bool IsAutoResponderMessage(TRetrievalRun& run, const QString& storedFile);
/// One rule of the open rule file: true when its conditions hold and its answer went out.
bool RespondToRule(TRetrievalRun& run, const IniFile& rules, const QString& section, const QString& storedFile);
