#pragma once

#include "store/value.h"

#include <QList>
#include <QString>
#include <QStringList>

// Finding one member by up to four field criteria, for the "Find Member" dialog and the main window's quick find.
// The members table is moved to the first member that matches; when none does and the criterion is an address, the
// removed members are searched and reported. The members table is located through its indexes first; only a search that
// they cannot answer runs one bound statement for the first match.

struct FindCriterion {
    QString Field;  ///< A field name of the members table, a custom field's name or the legacy custom fields.
    QString Value;
};

struct FindMemberRequest {
    QList<FindCriterion> Criteria;  ///< A criterion with an empty field or value is ignored.
    bool Exact = false;             ///< Whole values; otherwise a prefix, then anywhere in the field.
    bool SearchRemoved = false;
    /// The criteria are alternatives (OR); with fewer than two it is an ordinary search.
    bool QuickMode = false;
    /// A miss in the filtered members table is tried again without the filter.
    bool RetryUnfiltered = false;
};

/// True when the members table was moved to a matching member; tells the user otherwise.
bool FindMember(const FindMemberRequest& request);
/// An address (a text holding "@") is looked for in Email, anything else in Email, FullName and LastName at once.
/// False for an empty text.
bool QuickFindMember(const QString& text);

/// The SQL form of the criteria, which the search runs when a locate cannot do it.
struct FindConditions {
    QString Condition;    ///< The conditions, joined by " OR " in quick mode and " AND " otherwise.
    QList<Value> Params;  ///< The values of the condition's places, in order.
    QStringList KeyFields;
    QList<QString> KeyValues;
    bool CustomFieldSearch = false;
    bool MemoSearch = false;
    int Count = 0;
};
FindConditions BuildFindConditions(const FindMemberRequest& request);
