/*
 * Hands out a writable reference to one program-wide text.
 */
#include "foundation/last_error.h"

#include "platform/program_state.h"

namespace {
struct LastError {
    QString Text;
};
}  // namespace

QString& LastErrorText()
{
    return Instance<LastError>().Text;
}
