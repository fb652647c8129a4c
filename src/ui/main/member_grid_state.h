#pragma once

// What the member grid's files share: the texts that painting looks up and the grid's own state.

#include "database/data_module.h"
#include "database/member_lookup.h"
#include "members/batch_operations.h"
#include "members/group_names.h"
#include "members/member_groups.h"
#include "platform/date_time.h"
#include "ui/controls/grid_rows.h"
#include "ui/main/member_grid.h"
#include "ui/main/member_grid_cells.h"

#include <QHash>
#include <QString>

#include <array>
#include <memory>

class DataGrid;
class QSplitter;
class QWidget;
struct GridRecord;

/// The custom-field columns of the grid.
inline constexpr int kCustomColumnCount = 6;

/// A field of a row that the grid read, by its place; empty, 0, false or no date when the row lacks it.
inline QString RecordText(const GridRecord& record, int ordinal)
{
    return ordinal >= 0 && ordinal < record.Values.size() ? record.Values[ordinal].AsString() : QString();
}

inline int RecordInteger(const GridRecord& record, int ordinal)
{
    return ordinal >= 0 && ordinal < record.Values.size() ? static_cast<int>(record.Values[ordinal].AsInteger()) : 0;
}

inline bool RecordBoolean(const GridRecord& record, int ordinal)
{
    return ordinal >= 0 && ordinal < record.Values.size() && record.Values[ordinal].AsBoolean();
}

inline DateTime RecordDate(const GridRecord& record, int ordinal)
{
    return ordinal >= 0 && ordinal < record.Values.size() && !record.Values[ordinal].IsNull()
               ? record.Values[ordinal].AsDateTime()
               : DateTime();
}

/// The status values of a member from the row that the grid read.
MemberStatusValues StatusOfRecord(const GridRecord& record);

/// The texts that painting looks up beyond the row's own fields, each read once until the data changes.
struct MemberCellCache {
    bool GroupsLoaded = false;
    QHash<int, QString> GroupNames;
    QHash<qint64, int> FirstGroups;
    QHash<int, QString> Subjects;
    /// By member: field ID to value.
    QHash<qint64, QHash<int, QString>> CustomValues;

    void Clear() { *this = {}; }

    QString GroupName(int id)
    {
        if (!GroupsLoaded) {
            GroupsLoaded = true;
            if (dmQV().DBQV.IsOpen())
                dmQV().DBQV.QueryRows(QStringLiteral("SELECT \"Index\", \"Group\" FROM qvn_grps"), {},
                                      [this](const QList<Value>& row) {
                                          QString name = row[1].AsString();
                                          if (name.endsWith(kDeletedMark))
                                              name.chop(static_cast<int>(qstrlen(kDeletedMark)));
                                          GroupNames.insert(static_cast<int>(row[0].AsInteger()), name);
                                      });
        }
        return GroupNames.value(id);
    }
    int FirstGroup(qint64 memberId)
    {
        auto found = FirstGroups.find(memberId);
        if (found == FirstGroups.end())
            found = FirstGroups.insert(memberId, GetFirstGroupIDOfMember(static_cast<int>(memberId)));
        return *found;
    }
    QString Subject(int sentLogId)
    {
        auto found = Subjects.find(sentLogId);
        if (found == Subjects.end())
            found = Subjects.insert(sentLogId, GetSentMessageSubject(sentLogId));
        return *found;
    }
    QString CustomValue(qint64 memberId, int fieldId)
    {
        auto found = CustomValues.find(memberId);
        if (found == CustomValues.end()) {
            QHash<int, QString> values;
            if (dmQV().DBQV.IsOpen())
                dmQV().DBQV.QueryRows(
                    QStringLiteral("SELECT \"FieldID\", \"Value\" FROM qvn_clnk WHERE \"UserID\" = ?"), {memberId},
                    [&values](const QList<Value>& row) {
                        values.insert(static_cast<int>(row[0].AsInteger()), row[1].AsString());
                    });
            found = CustomValues.insert(memberId, values);
        }
        return found->value(fieldId);
    }
};

struct MemberGrid::State {
    QWidget* DatabasePanel = nullptr;
    QSplitter* Splitter = nullptr;
    QWidget* GridSide = nullptr;
    DataGrid* Grid = nullptr;
    std::unique_ptr<MemberSelection> Selection;
    MemberCellCache Cache;
    bool OnlyCheckedShown = false;
    qint64 LastHintKey = 0;
    QString LastHint;
    int SuspendDepth = 0;
    int RedrawDepth = 0;
    /// The columns of the six custom fields, and the custom field that each shows (empty when hidden).
    std::array<int, kCustomColumnCount> CustomColumns{};
    std::array<QString, kCustomColumnCount> CustomNames;
    std::array<int, kCustomColumnCount> CustomFieldIds{};
    std::array<bool, kCustomColumnCount> CustomCheckboxes{};
    int TaggedColumn = -1;
    int GlyphColumn = -1;
    int GroupMembershipColumn = -1;
    int FullNameColumn = -1;
    int FirstNameColumn = -1;
    int LastNameColumn = -1;
    int VacationColumn = -1;
    int MobileColumn = -1;
    int RecordDateColumn = -1;
    bool ServicesProvided = false;
};
