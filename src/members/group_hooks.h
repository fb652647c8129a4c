#pragma once

#include <QString>

#include <functional>

/// The condition evaluator of the messages, which compares a value with a term by one of its evaluators, ignoring
/// the case of letters. The group search by pattern uses it; it lives in a later layer.
struct GroupComparison {
    std::function<bool(const QString& evaluator, const QString& value, const QString& term)> EvaluateComparison;
};
