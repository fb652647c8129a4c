#include "compose/personalization_defaults.h"

#include "compose/personalization_tokens.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/settings_folder.h"
#include "platform/folders.h"

namespace {

constexpr char kSection[] = "Defaults";
/// Stands for a key that the user's file does not set.
constexpr char kAbsent[] = "NIL";

QString DefaultFrom(const IniFile& user, const IniFile& program, const QString& token)
{
    const QString key = TokenToFieldKey(token);
    if (key.isEmpty())
        return {};
    const QString value = user.ReadString(kSection, key, kAbsent);
    if (value != QLatin1String(kAbsent))
        return value;
    return program.ReadString(kSection, key);
}

}  // namespace

QString UserDefaultsFileName()
{
    return GetSettingsFilePath(kUserDefaultsFile);
}

QString ProgramDefaultsFileName()
{
    return SharedDataFolder() + kProgramDefaultsFile;
}

QString GetPersonalizationDefault(const QString& token)
{
    return DefaultFrom(IniFile(UserDefaultsFileName()), IniFile(ProgramDefaultsFileName()), token);
}

void GetPersonalizationDefaults(QStringList& defaults, const QStringList& tokens)
{
    defaults.clear();
    const IniFile user(UserDefaultsFileName());
    const IniFile program(ProgramDefaultsFileName());
    for (const QString& token : tokens)
        defaults.append(TokenToFieldKey(token).toUpper() + u'=' + DefaultFrom(user, program, token));
}

bool SavePersonalizationDefaults(const QList<DefaultValueRow>& rows)
{
    IniFile user(UserDefaultsFileName());
    for (const DefaultValueRow& row : rows) {
        const QString key = TokenToFieldKey(row.Token);
        if (!key.isEmpty())
            user.WriteString(kSection, key, row.Value);
    }
    return user.UpdateFile();
}

QStringList ProgramDefaultTokens(const QString& section)
{
    return IniReadStrings(IniFile(ProgramDefaultsFileName()), section, false, false);
}
