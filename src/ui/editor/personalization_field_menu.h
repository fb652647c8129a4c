#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

/// The commands at the foot of the field menu, by the tag that OnCommand receives.
namespace PersonalizationMenuCommand {
inline constexpr int OtherFields = 10;
inline constexpr int ConditionalText = 11;
inline constexpr int AttachPersonalizedFile = 14;
}  // namespace PersonalizationMenuCommand

struct PersonalizationFieldMenu {
    quint8 Flags = 0;
    QStringList Fields;  ///< The caller's tokens or the columns of its recipients file.
    bool ShowConditional = false;
    bool ShowAttachFile = false;
    std::function<void(int tag)> OnCommand;
    std::function<void(const QString& token)> OnField;
};

/// Clears the host's popup menu and fills it with the fields that suit its text, and the picker's, the condition
/// builder's and the personalized attachment's commands.
void BuildPersonalizationFieldMenu(QMenu& menu, const PersonalizationFieldMenu& options);
