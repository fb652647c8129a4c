// TIFF files made by the TIFF library's tools get the parameters' tags and EXIF data put in; the TIFF library then
// decodes the same pixels, and another program's EXIF tool reads the tags, the EXIF and GPS values and the maker note.
#include "imaging/io_params.h"
#include "imaging/params_tags_injection.h"
#include "imaging/stream.h"
#include "imaging/tiff_directory_reader.h"
#include "tools_and_files.h"

#include <QBuffer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tools_and_files;

QByteArray Little16(uint16_t v)
{
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    return QByteArray(bytes, 2);
}

QByteArray Little32(uint32_t v)
{
    return Little16(static_cast<uint16_t>(v)) + Little16(static_cast<uint16_t>(v >> 16));
}

TPVExifTag Ascii(const char* text)
{
    return {2, QByteArray(text) + '\0'};
}

TPVExifTag Short(uint16_t v)
{
    return {3, Little16(v)};
}

TPVExifTag Rationals(std::initializer_list<std::pair<uint32_t, uint32_t>> values)
{
    TPVExifTag tag{5, {}};
    for (const auto& [n, d] : values)
        tag.Data += Little32(n) + Little32(d);
    return tag;
}

// A Panasonic note, whose data offsets count from the start of the TIFF structure holding it: a SHORT in its entry
// and a lens name out of line.
QByteArray PanasonicNote()
{
    const uint32_t data = 12 + 2 + 2 * 12 + 4;
    QByteArray b = QByteArray("Panasonic\0\0\0", 12) + Little16(2);
    b += Little16(0x0001) + Little16(3) + Little32(1) + Little32(2);
    b += Little16(0x0051) + Little16(2) + Little32(16) + Little32(data);
    b += Little32(0) + QByteArray("LUMIX G 20/F1.7\0", 16);
    return b;
}

// The parameters of a photograph: standard tags, one tag outside them, EXIF and GPS values and a maker note.
TPVIOParams Photograph()
{
    TPVIOParams params;
    TPVExifGroup& exif = params.Exif;
    exif.HasData = true;
    exif.Tags.insert(271, Ascii("Panasonic"));  // the EXIF tool reads the note by its maker
    exif.Tags.insert(272, Ascii("Test camera"));
    exif.Tags.insert(305, Ascii("Injector 1.0"));
    exif.Tags.insert(306, Ascii("2024:05:06 07:08:09"));
    exif.Tags.insert(318, Rationals({{313, 1000}, {329, 1000}}));
    exif.Tags.insert(18246, Short(4));
    exif.Tags.insert(33432, Ascii("Copyright holder"));
    exif.Tags.insert(40091, {1, QByteArray("T\0i\0t\0l\0e\0\0\0", 12)});
    exif.Tags.insert(269, Ascii("not a standard tag"));
    exif.Tags.insert(33434, Rationals({{1, 250}}));
    exif.Tags.insert(33437, Rationals({{28, 10}}));
    exif.Tags.insert(36867, Ascii("2010:07:15 13:45:30"));
    exif.GpsTags.insert(1, Ascii("N"));
    exif.GpsTags.insert(2, Rationals({{52, 1}, {30, 1}, {0, 1}}));
    const QByteArray note = PanasonicNote();
    TPVMemStream stream(note.constData(), note.size());
    params.MakerNote.ReadFromStream(stream, note.size(), true, 0);
    params.ImageDescription = "Injected description";
    params.SetOrientation(6);
    params.SetDpiX(240);
    params.SetDpiY(120);
    return params;
}

QMap<QString, QString> ExifListing(const QString& path, QByteArray& errors)
{
    const ToolRun run = RunTool("exiv2", {"-PEkv", path});
    errors = run.Errors;
    QMap<QString, QString> tags;
    for (const QString& line : QString::fromUtf8(run.Out).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype space = line.indexOf(' ');
        tags.insert(line.left(space), space < 0 ? QString() : line.mid(space).simplified());
    }
    return tags;
}

// The pixels as the TIFF library decodes them: its hex dump of every strip.
QByteArray DecodedStrips(const QString& path)
{
    const ToolRun info = RunTool("tiffinfo", {"-d", path});
    EXPECT_EQ(info.ExitCode, 0) << info.Errors.constData();
    QByteArray data;
    bool inData = false;
    for (const QByteArray& line : info.Out.split('\n')) {
        if (line.startsWith("Strip "))
            inData = true;
        else if (inData && line.startsWith(' '))
            data += line + '\n';
        else
            inData = false;
    }
    return data;
}

class ParamsTagsInjection : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"raw2tiff", "tiffset", "tiffcp", "tiffinfo", "exiv2"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(folder_.isValid());
    }

    QString Path(const QString& name) const { return folder_.filePath(name); }

    // A 40 × 30 grey picture in strips of 7 rows with a description, an artist and a document name of its own, in
    // the given byte order.
    QString MakeTiff(const QString& name, bool bigEndian)
    {
        QByteArray pixels(40 * 30, '\0');
        for (int i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<char>(i * 13 + i / 40);
        const QString raw = Path(name + ".raw");
        const QString made = Path(name + "-made.tif");
        const QString path = Path(name + ".tif");
        WriteFileBytes(raw, pixels);
        EXPECT_EQ(RunTool("raw2tiff", {"-w", "40", "-l", "30", "-d", "byte", "-p", "minisblack", "-r", "7", raw, made})
                      .ExitCode,
                  0);
        EXPECT_EQ(RunTool("tiffcp", {bigEndian ? "-B" : "-L", made, path}).ExitCode, 0);
        for (const auto& [tag, text] :
             {std::pair{"270", "the file's description"}, {"315", "the file's artist"}, {"269", "the file's name"}})
            EXPECT_EQ(RunTool("tiffset", {"-s", tag, text, path}).ExitCode, 0);
        return path;
    }

    QTemporaryDir folder_;
};

// In both byte orders, in place in a file: the standard tags, the EXIF and GPS directories and the maker note are
// there, tags the parameters do not give keep the file's values, and the strips are those of the file.
TEST_F(ParamsTagsInjection, FileCarriesTheParametersTagsAndKeepsItsPixels)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const QString path = MakeTiff(bigEndian ? "big" : "little", bigEndian);
        const QByteArray pixels = DecodedStrips(path);
        ASSERT_FALSE(pixels.isEmpty());

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        TPVDeviceStream stream(file);
        ASSERT_TRUE(InjectParamsTags(stream, Photograph()));
        EXPECT_EQ(stream.Position(), file.size());
        file.close();

        EXPECT_EQ(ReadFileBytes(path).left(2), bigEndian ? "MM" : "II");
        EXPECT_EQ(DecodedStrips(path), pixels);
        QByteArray errors;
        const QMap<QString, QString> tags = ExifListing(path, errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.constData();
        const std::pair<const char*, const char*> expected[] = {
            {"Exif.Image.Make", "Panasonic"},
            {"Exif.Image.Model", "Test camera"},
            {"Exif.Image.Software", "Injector 1.0"},
            {"Exif.Image.DateTime", "2024:05:06 07:08:09"},
            {"Exif.Image.WhitePoint", "313/1000 329/1000"},
            {"Exif.Image.Rating", "4"},
            {"Exif.Image.Copyright", "Copyright holder"},
            {"Exif.Image.XPTitle", "84 0 105 0 116 0 108 0 101 0 0 0"},
            {"Exif.Image.ImageDescription", "Injected description"},
            {"Exif.Image.Orientation", "6"},
            {"Exif.Image.XResolution", "240/1"},
            {"Exif.Image.YResolution", "120/1"},
            {"Exif.Image.ResolutionUnit", "2"},
            {"Exif.Image.Artist", "the file's artist"},
            {"Exif.Image.DocumentName", "the file's name"},
            {"Exif.Image.ImageWidth", "40"},
            {"Exif.Photo.ExposureTime", "1/250"},
            {"Exif.Photo.FNumber", "28/10"},
            {"Exif.Photo.DateTimeOriginal", "2010:07:15 13:45:30"},
            {"Exif.GPSInfo.GPSLatitudeRef", "N"},
            {"Exif.GPSInfo.GPSLatitude", "52/1 30/1 0/1"},
            {"Exif.Panasonic.Quality", "2"},
            {"Exif.Panasonic.LensType", "LUMIX G 20/F1.7"},
        };
        for (const auto& [key, value] : expected)
            EXPECT_EQ(tags.value(key, "(missing)"), value) << key;
    }
}

// A TIFF structure behind other bytes, with old bytes after its end: the bytes before stay, the structure is
// rewritten from where the stream stood, and the stream ends where the new structure does.
TEST_F(ParamsTagsInjection, StructureAfterOtherBytesIsRewrittenWhereItStarts)
{
    const QString path = MakeTiff("inside", false);
    const QByteArray pixels = DecodedStrips(path);
    const QByteArray before("bytes of another structure in front", 35);
    QByteArray bytes = before + ReadFileBytes(path) + QByteArray(65536, 'x');
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    TPVDeviceStream stream(buffer);
    stream.Seek(before.size(), SeekOrigin::Beginning);
    ASSERT_TRUE(InjectParamsTags(stream, Photograph()));
    EXPECT_EQ(stream.Position(), bytes.size());
    buffer.close();

    EXPECT_TRUE(bytes.startsWith(before));
    EXPECT_FALSE(bytes.contains("xxxx"));
    const QString inner = Path("inner.tif");
    WriteFileBytes(inner, bytes.mid(before.size()));
    EXPECT_EQ(DecodedStrips(inner), pixels);
    QByteArray errors;
    const QMap<QString, QString> tags = ExifListing(inner, errors);
    EXPECT_EQ(tags.value("Exif.Image.Make"), "Panasonic");
    EXPECT_EQ(tags.value("Exif.Photo.ExposureTime"), "1/250");
}

// An HD Photo file keeps its version and its coded picture, found through its own offset tags, and gets the tags.
TEST(ParamsTagsInjectionHDPhoto, KeepsVersionAndCodedPicture)
{
    const QByteArray picture("coded picture bytes, 32 of them.", 32);
    const auto entry = [](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        return Little16(tag) + Little16(type) + Little32(count) + Little32(value);
    };
    const uint32_t pictureAt = 8 + 2 + 3 * 12 + 4;
    QByteArray bytes = QByteArray("II\xbc\x01", 4) + Little32(8) + Little16(3);
    bytes += entry(0xbc01, 1, 4, 0x0c0b0a09);  // the pixel format, cut short for the test
    bytes += entry(48320, 4, 1, pictureAt) + entry(48321, 4, 1, picture.size());
    bytes += Little32(0) + picture;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    TPVDeviceStream stream(buffer);
    ASSERT_TRUE(InjectParamsTags(stream, Photograph()));
    buffer.close();

    ASSERT_TRUE(bytes.startsWith(QByteArray("II\xbc\x01", 4)));
    TPVMemStream written(bytes.constData(), bytes.size());
    TPVTIFFIFDReader reader;
    reader.Stream = &written;
    int directories = 0;
    ASSERT_TRUE(reader.ReadIFD(0, directories, 8));
    EXPECT_EQ(directories, 1);
    EXPECT_EQ(reader.ReadInteger(0xbc01, 3, 0), 0x0c);
    EXPECT_EQ(reader.ReadInteger(48321, 0, 0), picture.size());
    EXPECT_EQ(bytes.mid(reader.ReadInteger(48320, 0, 0), picture.size()), picture);
    QByteArray make;
    reader.ReadString(271, true, make);
    EXPECT_EQ(make, "Panasonic");
    EXPECT_EQ(reader.ReadInteger(274, 0, 0), 6);
    EXPECT_GT(reader.ReadInteger(34665, 0, 0), 0);
}

// What cannot be read whole is left byte for byte, with the stream where it stood.
TEST_F(ParamsTagsInjection, FileThatCannotBeReadWholeIsLeftAsItWas)
{
    const QByteArray tiff = ReadFileBytes(MakeTiff("damaged", false));
    QByteArray bigTiff = tiff;
    bigTiff[2] = 43;
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"no TIFF header", QByteArray("not a picture at all, only words")},
        {"BigTIFF", bigTiff},
        {"cut short", tiff.left(tiff.size() / 2)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        const QByteArray before = "lead" + c.Bytes;
        QByteArray bytes = before;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
        TPVDeviceStream stream(buffer);
        stream.Seek(4, SeekOrigin::Beginning);
        EXPECT_FALSE(InjectParamsTags(stream, Photograph())) << c.Name;
        EXPECT_EQ(stream.Position(), 4) << c.Name;
        buffer.close();
        EXPECT_EQ(bytes, before) << c.Name;
    }
}

}  // namespace
