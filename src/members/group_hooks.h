#pragma once

#include <functional>

/// What the group routines tell the data module and the windows about changed groups. Each is connected at start-up
/// by the layer that owns the answer; while one is not, the routines do what is needed without it.
struct GroupListHooks {
    /// The data module's lists of groups are stale; with reload the group trees are filled again at once. Unset, the
    /// data module's cached group names are emptied.
    std::function<void(bool reload)> RefreshGroupLists;
    /// Whether some group sends reminders: true when a group was just given reminders, else no longer known.
    std::function<void(bool sendsReminders)> ReminderModeChanged;
};

/// Empties the cached group names, and tells the data module through the hook when it is connected.
void RefreshGroupLists(bool reload);

/// The condition evaluator of the messages, which compares a value with a term by one of its evaluators, ignoring
/// the case of letters. The group search by pattern uses it; it lives in a later layer.
struct GroupComparison {
    std::function<bool(const QString& evaluator, const QString& value, const QString& term)> EvaluateComparison;
};
