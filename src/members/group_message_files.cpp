/*
 * Builds the paths of a group's automated message files and moves the files of a group that had no
 * ID yet. The path functions differ only in the name pattern that they hand to GroupFile, which
 * puts the folder in front. MoveNewGroupMessageFiles calls these same functions for ID 0 and for
 * the new ID, so both ends of a move follow one naming.
 */
#include "members/group_message_files.h"

#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/settings_folder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The create flag concerns the folder alone; the message file itself is not made here. The welcome
// pattern with ID 12 gives "GroupMessages/Group_12_Welcome.qvn" below the settings folder.
QString GroupFile(const char* pattern, int groupId, bool create)
{
    return GetGroupMessagesFolder(create) + Format(pattern, groupId);
}

void MoveIfPresent(const QString& source, const QString& target)
{
    if (QFileInfo::exists(source))
        MoveFileChecked(source, target);
}

}  // namespace

QString GetGroupMessagesFolder(bool create)
{
    const QString folder = GetSettingsFolder() + QStringLiteral("GroupMessages/");
    if (create)
        QDir().mkpath(folder);
    return folder;
}

QString GetGroupSubscribeMessageFile(int groupId, bool create)
{
    return GroupFile("Group_%d_Subscribe.qvn", groupId, create);
}

QString GetGroupUnsubscribeMessageFile(int groupId, bool create)
{
    return GroupFile("Group_%d_Unsubscribe.qvn", groupId, create);
}

QString GetGroupWelcomeMessageFile(int groupId, bool create)
{
    return GroupFile("Group_%d_Welcome.qvn", groupId, create);
}

QString GetGroupReminderMessageFile(int groupId, bool create)
{
    return GroupFile("Group_%d_Reminder.qvn", groupId, create);
}

QString GetGroupSubDoubleOptMessageFile(int groupId, bool create)
{
    return GroupFile("Group_%d_SubDoubleOpt.qvn", groupId, create);
}

QString GetGroupUnsubDoubleOptMessageFile(int groupId, bool create)
{
    return GroupFile("Group_%d_UnsubDoubleOpt.qvn", groupId, create);
}

void MoveNewGroupMessageFiles(int groupId)
{
    using FileOfGroup = QString (*)(int, bool);
    // Passing false creates no folder: where it is missing there is no source file either, so
    // nothing gets moved.
    for (FileOfGroup file :
         {GetGroupSubscribeMessageFile, GetGroupUnsubscribeMessageFile, GetGroupWelcomeMessageFile,
          GetGroupSubDoubleOptMessageFile, GetGroupUnsubDoubleOptMessageFile, GetGroupReminderMessageFile})
        MoveIfPresent(file(0, false), file(groupId, false));
    const QString welcome = GetGroupWelcomeMessageFile(0, false);
    // Cutting four characters drops ".qvn", so "Group_0_Welcome.qvn" becomes
    // "Group_0_Welcome.skd". This relies on the extension in the welcome pattern keeping that
    // length.
    const QString schedule = welcome.left(welcome.size() - 4) + QStringLiteral(".skd");
    const QString target = GetGroupWelcomeMessageFile(groupId, false);
    MoveIfPresent(schedule, target.left(target.size() - 4) + QStringLiteral(".skd"));
}
