#pragma once

#include <QString>

// The named groups in which the field pickers of the message editors and the member field lists offer the members'
// fields and the personalization tokens.

inline constexpr char kAllPersonalizationFields[] = "All Personalization Fields";

/// Whether a field of the members table, or a personalization token, belongs to a category. The token is compared
/// without regard to case, the category exactly. Title is a common field only where the caller says so, and an other
/// field elsewhere.
bool IsFieldInCategory(const QString& token, const QString& category, bool titleIsCommon);
