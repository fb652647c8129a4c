#include "compose/personalization_sources.h"

#include "platform/program_state.h"

namespace {

struct RecipientsFileInUse {
    const RecipientsFileFields* File = nullptr;
};

}  // namespace

MemberFieldRead PersonalizationSources::GetCurrentMemberFieldValue(const QString&, bool, bool)
{
    // Without a list there is no member and so no field.
    return {.Ok = false};
}

std::optional<QString> PersonalizationSources::GetRecipientsFileValue(const QString& column)
{
    const RecipientsFileFields* file = ActiveRecipientsFile::Current();
    return file ? file->FieldValue(column) : std::nullopt;
}

ActiveRecipientsFile::ActiveRecipientsFile(const RecipientsFileFields* file)
    : m_outer(Instance<RecipientsFileInUse>().File)
{
    Instance<RecipientsFileInUse>().File = file;
}

ActiveRecipientsFile::~ActiveRecipientsFile()
{
    Instance<RecipientsFileInUse>().File = m_outer;
}

const RecipientsFileFields* ActiveRecipientsFile::Current()
{
    return Instance<RecipientsFileInUse>().File;
}
