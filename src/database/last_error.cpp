#include "database/last_error.h"

#include "platform/program_state.h"

QString& LastErrorText()
{
    return Instance<DataModuleError>().Text;
}
