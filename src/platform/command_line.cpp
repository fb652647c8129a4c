/*
 * Sorts the parameters into switches and paths and keeps the result in one program-wide list.
 * SetCommandLineParameters looks each one up with MatchingSwitch and resolves paths against the
 * working folder of that moment, so it has to run before that folder changes.
 * CommandLineParameters returns a reference to the same list, which is empty until then.
 */
#include "platform/command_line.h"

#include "platform/program_state.h"

#include <QDir>
#include <QFileInfo>

namespace {

/// Every switch that the program knows. One that ends in ":" carries a path after the colon.
constexpr const char16_t* kSwitches[] = {
    u"/SAFEMODE", u"/SAFE",    u"/DEBUG",   u"/DIRECTDEBUG", u"/OwnSettings", u"/NEW",    u"/TRAY", u"/AUTOCLOSE",
    u"/C",        u"/X",       u"/IMPORT:", u"/F",           u"/S",           u"/A",      u"/B",    u"/M",
    u"/DB:",      u"/CHECKDB", u"/SHARE",   u"/REPAIR",      u"/OPTIMIZE",    u"/REBUILD"};

struct CommandLine {
    QStringList Parameters;
};

char16_t UpperAZ(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

/// The switch of the table that the parameter is or, for one with a value, begins with.
QStringView MatchingSwitch(QStringView parameter)
{
    for (const QStringView known : kSwitches) {
        // A switch with a value needs only its beginning to match: "/db:lists" gives "/DB:". The
        // others must match whole, so "/SAFEMODE" is not taken for "/SAFE" and the table's order
        // does not matter.
        const bool takesValue = known.endsWith(u':');
        if (takesValue ? parameter.size() >= known.size() && SameSwitchText(parameter.first(known.size()), known)
                       : SameSwitchText(parameter, known))
            return known;
    }
    return {};
}

QString Absolute(const QString& path)
{
    // An empty path would become the working folder itself, so a bare "/DB:" keeps its empty
    // value.
    return path.isEmpty() ? path : QDir::current().absoluteFilePath(path);
}

/// The toolbar's switches, whose value is an EntryID or a list file.
bool TakesItemOrFile(QStringView known)
{
    for (const QStringView toolbar : {u"/F", u"/S", u"/A", u"/B"})
        if (known == toolbar)
            return true;
    return false;
}

}  // namespace

bool SameSwitchText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (UpperAZ(a[i].unicode()) != UpperAZ(b[i].unicode()))
            return false;
    return true;
}

bool IsKnownSwitch(QStringView parameter)
{
    return !MatchingSwitch(parameter).isEmpty();
}

const QStringList& CommandLineParameters()
{
    return Instance<CommandLine>().Parameters;
}

void SetCommandLineParameters(const QStringList& parameters)
{
    QStringList& stored = Instance<CommandLine>().Parameters;
    stored.clear();
    QStringView previous;
    for (const QString& parameter : parameters) {
        const QStringView known = MatchingSwitch(parameter);
        const bool itemOrFile = TakesItemOrFile(previous);
        // Remembered for the next turn only: in "/F" "00A1" "notes.txt" just "00A1" may stay as
        // given, and only while no file has that name.
        previous = known;
        if (known.isEmpty() && itemOrFile && !QFileInfo::exists(parameter))
            stored.append(parameter);
        else if (known.isEmpty())
            stored.append(Absolute(parameter));
        else if (known.endsWith(u':'))
            stored.append(parameter.first(known.size()) + Absolute(parameter.sliced(known.size())));
        else
            stored.append(parameter);
    }
}
