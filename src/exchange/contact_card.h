#pragma once

#include <QString>

// The contact card of a member: a small HTML page with one line for each detail that the member has, for the
// windows that show a member to the user. Every value is escaped, so that nothing a member typed becomes markup.

/// The page of the members table's current member, titled "Contact Card", styled by the shipped "HtmlCss.txt".
QString BuildContactCardHtml();
/// The shipped style sheet of such pages; empty when it cannot be read.
QString ContactCardStyleSheet();
