#include "foundation/compound_file_reader.h"
#include "foundation/compound_file_writer.h"
#include "tests/support/program_test.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <sys/stat.h>

namespace {

struct StoredStream {
    QString Name;
    qint64 Size = 0;
    QString Hash;
    bool operator==(const StoredStream&) const = default;
};

void PrintTo(const StoredStream& stream, std::ostream* out)
{
    *out << stream.Name.toStdString() << " " << stream.Size;
}

/// The streams as an independent, strict reader finds them; a broken file fails the test.
QList<StoredStream> ReadBack(const QString& fileName)
{
    QProcess process;
    process.start("python3", {SourcePath("tests/support/read_compound_file.py"), fileName});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return {};
    }
    QList<StoredStream> streams;
    for (const QJsonValue& stream : QJsonDocument::fromJson(process.readAllStandardOutput()).array())
        streams.append({stream[0].toString(), stream[1].toInteger(), stream[2].toString()});
    return streams;
}

QByteArray Pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

QString Hash(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

class CompoundFileTest : public ProgramTest {};

TEST_F(CompoundFileTest, StreamsOfEverySizeComeBackWhole)
{
    // Small streams live in the mini stream and large ones in sectors of their own; 7.5 MB need more table sectors
    // than the header lists, and six streams make a tree with a red level.
    const struct {
        const char* Name;
        qsizetype Size;
    } streams[] = {{"Workbook", 4096}, {"Empty", 0},           {"Tiny", 100},
                   {"Edge", 4095},     {"WordDocument", 5000}, {"Large stream", 7'500'000}};
    const QString file = Path("streams.bin");
    CompoundFileWriter writer;
    ASSERT_TRUE(writer.Open(file)) << writer.Error().toStdString();
    QList<StoredStream> expected;
    char seed = 'a';
    for (const auto& [name, size] : streams) {
        const QByteArray content = Pattern(size, seed++);
        ASSERT_TRUE(writer.BeginStream(name));
        // In uneven pieces, as a stream builder writes.
        for (qsizetype at = 0; at < content.size(); at += 3001)
            ASSERT_TRUE(writer.Write(content.mid(at, 3001)));
        expected.append({name, size, Hash(content)});
    }
    ASSERT_TRUE(writer.Close()) << writer.Error().toStdString();
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    EXPECT_EQ(ReadBack(file), expected);
}

TEST_F(CompoundFileTest, StreamsInStoragesComeBackByTheirPaths)
{
    // As a saved mail message keeps them: streams at the top, and storages of streams, one of them nested.
    const QStringList names = {"__substg1.0_0037001F",
                               "__recip_version1.0_#00000001/__substg1.0_3001001F",
                               "__recip_version1.0_#00000000/__substg1.0_3001001F",
                               "__properties_version1.0",
                               "__attach_version1.0_#00000000/__substg1.0_3701000D/__substg1.0_0037001F",
                               "__attach_version1.0_#00000000/__substg1.0_37010102"};
    const QString file = Path("message.msg");
    CompoundFileWriter writer;
    ASSERT_TRUE(writer.Open(file));
    QList<StoredStream> expected;
    char seed = 'a';
    for (const QString& name : names) {
        const QByteArray content = Pattern(name.size() * 40, seed++);
        ASSERT_TRUE(writer.BeginStream(name)) << writer.Error().toStdString();
        ASSERT_TRUE(writer.Write(content));
        expected.append({name, content.size(), Hash(content)});
    }
    ASSERT_TRUE(writer.Close()) << writer.Error().toStdString();
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    EXPECT_EQ(ReadBack(file), expected);

    const CompoundFileReader reader(file);
    EXPECT_EQ(reader.StreamNames(), QStringList({"__substg1.0_0037001F", "__properties_version1.0"}));
    QStringList paths = reader.StreamPaths();
    paths.sort();
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(paths, sorted);
    const auto stream = reader.Stream("__RECIP_version1.0_#00000000/__substg1.0_3001001f");
    EXPECT_EQ(stream->Read(0, stream->Size()), Pattern(names[2].size() * 40, 'a' + 2));
}

TEST_F(CompoundFileTest, BadNamesAndUnfinishedFilesLeaveNothingBehind)
{
    const QString file = WriteFile("old.xls", "the old file");
    {
        CompoundFileWriter writer;
        ASSERT_TRUE(writer.Open(file));
        EXPECT_TRUE(writer.BeginStream("Workbook"));
        EXPECT_FALSE(writer.BeginStream("WORKBOOK"));
        EXPECT_FALSE(writer.Error().isEmpty());
        // The writer is given up without Close: the old file stays as it was.
    }
    EXPECT_EQ(ReadFile(file), "the old file");

    for (const QString& name : {QString(), QString("a//b"), QString("a\\b"), QString(32, 'x'), QString("Workbook/x")}) {
        CompoundFileWriter writer;
        ASSERT_TRUE(writer.Open(file));
        EXPECT_TRUE(writer.BeginStream("Workbook"));
        EXPECT_FALSE(writer.BeginStream(name)) << name.toStdString();
        EXPECT_FALSE(writer.Close());
    }
    EXPECT_EQ(ReadFile(file), "the old file");

    CompoundFileWriter writer;
    EXPECT_FALSE(writer.Open(Path("missing/folder/new.xls")));
    EXPECT_FALSE(writer.Error().isEmpty());
    // A pipe or a device is never replaced by a file.
    const QString pipe = Path("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(writer.Open(pipe));
    EXPECT_FALSE(QFileInfo(pipe).isFile());
}

}  // namespace
