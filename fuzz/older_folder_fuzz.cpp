// A list folder of the older format whose members table and text lists are the input: its check for foreign files,
// the open with its upgrade, repair and version steps, and the reading of every row and line.
#include "database/older_database.h"
#include "foundation/prompts.h"
#include "fuzz/fuzz_program.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

/// Agrees to the first questions of an input and then declines, as a user who tires of a repair that does not help.
class TiringPrompts : public Prompts {
public:
    int Left = 12;

    PromptReply Show(const Prompt& prompt) override
    {
        const bool agree = Left-- > 0;
        for (const Answer answer : agree ? QList{Answer::Yes, Answer::Ok} : QList{Answer::No, Answer::Cancel})
            if (prompt.Buttons.contains(answer))
                return {.Button = answer};
        return {.Button = prompt.Buttons.value(0, Answer::Ok)};
    }
};

void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram::Get();
    TiringPrompts& prompts = Provide<Prompts, TiringPrompts>();
    QTemporaryDir folder;
    const QString path = folder.path() + '/';
    const QByteArray bytes = FuzzBytes(data, size);
    WriteFile(path + "memroll.DAT", bytes);
    for (const char* list : {"Removed.txt", "Bounced.txt", "Errors.txt"})
        WriteFile(path + list, bytes);
    // The other tables are good ones, made once and copied, so that each input costs little more than its own open.
    static const QString tables = [] {
        const QString folder = FuzzProgram::Get().Home() + "/tables/";
        QDir().mkpath(folder);
        CreateLegacyTables(folder, {&OldSentMail::kTable, &OldStatistic::kTable, &OldScheduledMail::kTable,
                                    &OldOptIn::kTable, &OldGroupStatistic::kTable});
        return folder;
    }();
    for (const QString& name : QDir(tables).entryList(QDir::Files))
        QFile::copy(tables + name, path + name);

    TdmLegacyDB older;
    try {
        if (older.OpenLegacyDatabase(path)) {
            older.ReadRows(OldMember::kTable, R"("Item")", [](const QList<Value>& row) {
                for (const Value& value : row)
                    (void)value.AsString();
                (void)OlderValue(row, OldMember::InsertDate);
            });
            for (const QStringList* lines : {&older.RemovedLines, &older.BouncedLines, &older.ErrorLines})
                for (const QString& line : *lines)
                    (void)SplitOlderListLine(line);
        }
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): only a repair's error is raised, and may be.
    }
    prompts.Left = 12;
    return 0;
}
