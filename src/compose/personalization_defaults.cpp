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
#include <QHash>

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

/// The two files as last read, and the defaults already looked up in them. An acknowledgement asks for each of its
/// tokens, and a run of requests for every acknowledgement: the files are read again when they change, which is
/// looked at no more than once a second, and a token's default is looked up again only after that.
class DefaultsFiles {
public:
    const IniFile& User() { return Current(m_user, UserDefaultsFileName()); }
    const IniFile& Program() { return Current(m_program, ProgramFileName()); }
    void Forget() { *this = DefaultsFiles(); }

    QString Default(const QString& token)
    {
        const IniFile& user = User();
        const IniFile& program = Program();
        if (m_user.Generation != m_valuesUser || m_program.Generation != m_valuesProgram) {
            m_values.clear();
            m_valuesUser = m_user.Generation;
            m_valuesProgram = m_program.Generation;
        }
        if (const auto found = m_values.constFind(token); found != m_values.cend())
            return *found;
        if (m_values.size() > 1000)
            m_values.clear();
        return *m_values.insert(token, DefaultFrom(user, program, token));
    }

private:
    static constexpr qint64 kCheckIntervalMs = 1000;

    struct Cached {
        IniFile File;
        QString Path;
        QDateTime Modified;
        qint64 Size = -1;
        QElapsedTimer SinceCheck;
        /// Counts the readings of the file.
        int Generation = 0;
    };

    /// The shipped file lies beside the program, which does not move while it runs.
    QString ProgramFileName()
    {
        if (m_programFileName.isEmpty())
            m_programFileName = ProgramDefaultsFileName();
        return m_programFileName;
    }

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
            ++cached.Generation;
        }
        cached.SinceCheck.start();
        return cached.File;
    }

    Cached m_user;
    Cached m_program;
    QString m_programFileName;
    QHash<QString, QString> m_values;
    int m_valuesUser = 0;
    int m_valuesProgram = 0;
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
    return Instance<DefaultsFiles>().Default(token);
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
