#include "compose/personalization_defaults.h"

#include "compose/personalization_tokens.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/settings_folder.h"
#include "platform/folders.h"
#include "platform/program_state.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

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

/// The two files as last read. An acknowledgement asks for each of its tokens, and a run of requests for every
/// acknowledgement: the files are read again when they change, which is looked at no more than once a second.
class DefaultsFiles {
public:
    const IniFile& User() { return Current(m_user, UserDefaultsFileName()); }
    const IniFile& Program() { return Current(m_program, ProgramDefaultsFileName()); }
    void Forget() { *this = DefaultsFiles(); }

private:
    static constexpr qint64 kCheckIntervalMs = 1000;

    struct Cached {
        IniFile File;
        QString Path;
        QDateTime Modified;
        qint64 Size = -1;
        QElapsedTimer SinceCheck;
    };

    static const IniFile& Current(Cached& cached, const QString& path)
    {
        if (cached.SinceCheck.isValid() && cached.Path == path && cached.SinceCheck.elapsed() < kCheckIntervalMs)
            return cached.File;
        const QFileInfo info(path);
        const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
        const qint64 size = info.exists() ? info.size() : -1;
        if (!cached.SinceCheck.isValid() || cached.Path != path || cached.Modified != modified || cached.Size != size) {
            cached.File = IniFile(path);
            cached.Path = path;
            cached.Modified = modified;
            cached.Size = size;
        }
        cached.SinceCheck.start();
        return cached.File;
    }

    Cached m_user;
    Cached m_program;
};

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
    DefaultsFiles& files = Instance<DefaultsFiles>();
    return DefaultFrom(files.User(), files.Program(), token);
}

void GetPersonalizationDefaults(QStringList& defaults, const QStringList& tokens)
{
    defaults.clear();
    DefaultsFiles& files = Instance<DefaultsFiles>();
    const IniFile& user = files.User();
    const IniFile& program = files.Program();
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
    Instance<DefaultsFiles>().Forget();
    return user.UpdateFile();
}

QStringList ProgramDefaultTokens(const QString& section)
{
    return IniReadStrings(IniFile(ProgramDefaultsFileName()), section, false, false);
}
