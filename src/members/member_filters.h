#pragma once

#include "platform/date_time.h"

#include <QString>
#include <QStringList>

// The predefined member filters of the main window's filter list: for each kind its caption, whether it is a
// heading or a separator, the unit word after its value, the two buttons under the list, and the condition that the
// members cursor is filtered with, in the filter dialect.

inline constexpr int kMemberFilterKindCount = 79;

/// The filter's inputs as the main window's controls hold them.
struct MemberFilterInputs {
    int Value = 0;  ///< A count, a number of period units, a month or a group count.
    QString Text;   ///< The custom filter as typed.
    int Unit = 0;   ///< 0 days, 1 weeks, 2 months, 3 years.
    /// The kind was chosen in the list a moment ago (less than 250 ms): only then does the checked custom fields
    /// filter tell the user that there are no checkbox fields.
    bool JustChosen = false;
};

/// The 79 items "0" to "78" of the filter list; the list draws each with GetMemberFilterName.
void FillMemberFilterKinds(QStringList& list);
/// The caption; empty for separators and numbers outside the catalogue.
QString GetMemberFilterName(int kind);
bool IsMemberFilterHeading(int kind);
bool IsMemberFilterSeparator(int kind);
/// "Groups", "Messages", or empty.
QString GetMemberFilterUnit(int kind);

/// One of the two buttons under the filter list, as the window shows it.
struct MemberFilterButton {
    QString Caption;
    QString Hint;
    bool Visible = true;
};
/// Sets the buttons' captions and hints for a kind; for kinds 71 and 72 the first is hidden. Other kinds leave the
/// buttons as they are: false.
bool SetMemberFilterButtons(int kind, MemberFilterButton& selectedButton, MemberFilterButton& allButton);

/// The start of a period: now minus value units, as a quoted date.
QString MemberFilterPeriodStart(int value, int unit);

/// The condition of a kind, empty for headings, separators and numbers outside the catalogue. Kind 76 first marks
/// the members with a checked custom field, and kind 77 refreshes the duplicate marks when they are due.
QString GetMemberFilterCondition(int kind, const MemberFilterInputs& inputs);

/// What the batch command of a filter's first button is, for the kinds whose button runs one on the selection;
/// 0 for the others.
int MemberFilterFirstButtonAction(int kind);
