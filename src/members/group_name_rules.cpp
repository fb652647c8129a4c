/*
 * Checks a proposed group name and cleans typed or pasted name lists, both by the same table of
 * forbidden characters. IsValidGroupName only judges and stops at the first rule that fails, while
 * CleanGroupNames repairs the text without asking anybody. The setting for blanks links the two: a
 * user who accepts a blank in the check switches it on, and later cleaning then keeps blanks.
 */
#include "members/group_name_rules.h"

#include "foundation/prompts.h"
#include "members/group_names.h"
#include "members/group_settings.h"
#include "platform/program_state.h"

namespace {

bool IsInvalidGroupChar(QChar c)
{
    switch (c.unicode()) {
    case '"':
    case '\'':
    case '&':
    case '*':
    case '/':
    case ':':
    case '<':
    case '=':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '|':
    // The control character with code 1 is refused as well, although the message to the user does
    // not list it.
    case 1: return true;
    default: return false;
    }
}

bool AllowSpaces()
{
    return Instance<GroupSettings>().AllowGroupsContainingSpaces;
}

}  // namespace

bool IsValidGroupName(const QString& name, bool showMessages, bool warnSpaces, bool rejectCommas)
{
    if (name.isEmpty())
        return true;
    for (const QChar c : name) {
        if (IsInvalidGroupChar(c) || (rejectCommas && c == ',')) {
            if (showMessages)
                ShowInformation("The group name you have specified contains an invalid character.  The following "
                                "characters are not permissable in group names:\r\n\r\n| && , \" < > ' [ ] = @ ? / \\ "
                                ": *");
            return false;
        }
    }
    if (IsAllGroupsName(name, false)) {
        if (showMessages)
            ShowInformation("You cannot specify \"ALL\" as a group name.");
        return false;
    }
    // The search starts at the second character, so a blank in front does not count: "New York"
    // gives 3, " Sales" gives -1. With messages off nobody can be asked, and the blank alone makes
    // the name fail.
    if (warnSpaces && name.indexOf(' ', 1) > 0) {
        if (!showMessages)
            return false;
        const Answer answer = MessageDialog(
            {.Text = "The group you have entered contains a space.  Use of the space character in group names is not "
                     "recommended.\r\n\r\nAre you sure you want to continue?",
             .Type = MessageType::Confirmation});
        if (answer == Answer::No)
            return false;
        Instance<GroupSettings>().AllowGroupsContainingSpaces = true;
    }
    return true;
}

QString CleanGroupNames(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isEdge = [](QChar c) { return c == ' ' || c == ','; };
    // Blanks and commas at both ends go first, so the loop below writes no empty items there.
    while (start < end && isEdge(text[start]))
        ++start;
    while (end > start && isEdge(text[end - 1]))
        --end;

    const bool allowSpaces = AllowSpaces();
    QString cleaned;
    cleaned.reserve(end - start);
    bool atNameStart = true;
    // With blanks not allowed, "New York, A&B ," becomes "New_York,AB": the blank after the comma
    // is dropped because no name has begun, the inner one turns into "_", and "&" disappears.
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = text[i];
        if (c == ',') {
            cleaned += c;
            atNameStart = true;
        } else if (c == ' ') {
            if (!atNameStart)
                cleaned += allowSpaces ? QChar(' ') : QChar('_');
        } else {
            atNameStart = false;
            if (!IsInvalidGroupChar(c))
                cleaned += c;
        }
    }
    return cleaned;
}
