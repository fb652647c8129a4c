/*
 * Passes the question about an address that is already taken to the connected callback; with none
 * connected, the answer is Cancel.
 */
#include "members/duplicate_member_question.h"

#include "foundation/format.h"
#include "platform/program_state.h"

DuplicateMemberChoice ConfirmDuplicateMember(const QString& address)
{
    const auto& ask = Instance<DuplicateMemberQuestion>().Ask;
    if (!ask)
        return DuplicateMemberChoice::Cancel;
    return ask(Format("The contact, %s, already exists in your mailing list!", address));
}
