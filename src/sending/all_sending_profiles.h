#pragma once

#include "sending/sending_profile.h"

#include <QList>
#include <QStringList>

#include <functional>

// Every stored profile at once, for the profile manager, and the items by which lists and combo boxes show
// profiles.

/// The stored profiles in file order, as the profile manager edits them. Nothing reaches the file before SaveToIni.
class TAllSendingProfilesList {
public:
    void Clear() { m_profiles.clear(); }
    int Add(const TSendingProfile& profile);
    int Count() const { return static_cast<int>(m_profiles.size()); }
    /// Raises EVtFunctionError for an index outside the list.
    TSendingProfile GetProfileByIndex(int index) const;
    void SetProfileByIndex(int index, const TSendingProfile& profile);
    void Delete(int index);
    bool MoveUp(int index);
    bool MoveDown(int index);
    /// The item texts of the profiles, in list order.
    void AssignTo(QStringList& items) const;

    /// Leaves out the profiles without a method; they are gone from the file after the next save.
    bool LoadFromIni(const QString& fileName);
    /// The list becomes the whole set of profiles in the file; false, after telling the user, when it cannot.
    bool SaveToIni(const QString& fileName);

private:
    QList<TSendingProfile> m_profiles;
};

/// Hands each stored profile whose effective method is not skipMethod to the receiver, in file order. False when
/// the file has no readable profile count.
bool LoadProfilesFromIni(const QString& fileName, int skipMethod,
                         const std::function<void(const TSendingProfile&)>& receiver);

// Items of lists and combo boxes. A profile's item is "<ID>~<effective method>~<name>"; two fixed items stand
// beside them.

inline constexpr char kNoProfileItem[] = "< None >";
inline constexpr char kNewProfileItem[] = "New Sending Profile...";

QString SendingProfileItemText(const TSendingProfile& profile);
/// The stored profiles but those of skipMethod; "< None >" when there are none, and "New Sending Profile..." last
/// with addNew.
QStringList SendingProfileItems(int skipMethod, bool addNew);
/// -1 for the two fixed items.
int SendingProfileItemID(const QString& item);
/// 0 for the two fixed items.
int SendingProfileItemMethod(const QString& item);
QString SendingProfileItemName(const QString& item);
/// The text that stands for the item: its name, and the sender when one is given.
QString SendingProfileItemCaption(const QString& item, const QString& senderText = {});
/// The item to select for a profile ID (a role's pseudo ID stands for its role's profile): the first item of that
/// ID, else the current one, else the first; -1 for an empty list.
int FindSendingProfileItem(const QStringList& items, int id, int currentIndex);
