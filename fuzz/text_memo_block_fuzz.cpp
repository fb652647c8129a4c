// A "PICTAVO TEXTMEMO" block as another program may put it on the clipboard, pasted into a memo and laid out. Checked:
// a block whose size is not what its characters claim is refused and leaves the memo's text and formats as they were;
// one that is read pastes exactly its characters, and the memo then lays out and draws at two zooms.
#include "imaging/drawing_canvas.h"
#include "imaging/raster_image.h"
#include "imaging/text_control.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct LayoutProgram {
    QTemporaryDir Home;
    int Argc = 1;
    char Name[5] = "fuzz";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QGuiApplication> Application;

    LayoutProgram()
    {
        qputenv("HOME", Home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (Home.path() + "/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", (Home.path() + "/.config").toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        Application = std::make_unique<QGuiApplication>(Argc, Argv);
    }
};

void Check(bool holds, int line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "check on line %d failed\n", line);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Never freed: the fonts' caches live as long as the application, and the run ends without taking it down.
    static const LayoutProgram* program = new LayoutProgram;
    (void)program;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Half the inputs get a size that holds what they claim, so that the records are read as often as refused.
    QByteArray block = bytes;
    if (!bytes.isEmpty() && bytes[0] & 1) {
        qsizetype n = 0;
        while (2 * n + 1 < bytes.size() && (bytes[2 * n] || bytes[2 * n + 1]))
            ++n;
        n = std::min<qsizetype>(n, 200);
        block = bytes.left(2 * n);
        block.append(2, '\0');
        const QByteArray rest = bytes.mid(2 * n + 2);
        QByteArray records = rest.left(n * kCharFormatRecordSize);
        records.append(n * kCharFormatRecordSize - records.size(), '\0');
        block.append(records);
    }

    TPVTextControl control;
    control.Lend({QStringLiteral("memo\ntext"), {}, {}});
    control.Prepare();
    control.CaretPos = 5;
    const TPVTextMemo before = control.Memo();

    const std::optional<TPVTextMemoBlock> read = ReadTextMemoBlock(block);
    if (!read) {
        const TPVTextMemo& after = control.Memo();
        Check(after.Text == before.Text && after.FormatIndexes == before.FormatIndexes);
        return 0;
    }
    Check(read->Formats.size() == static_cast<std::size_t>(read->Text.size()));
    Check(block.size() == read->Text.size() * 282 + 2);
    control.InsertText(read->Text, &read->Formats);
    Check(control.Memo().Text == before.Text.left(5) + read->Text + before.Text.mid(5));
    Check(control.Memo().FormatIndexes.size() == static_cast<std::size_t>(control.TextLength()));
    RasterImage picture;
    picture.SetBits(24);
    picture.SetSize(160, 120);
    for (double zoom : {1.0, 0.5}) {
        control.Zoom = zoom;
        TPVCanvas canvas(picture.Canvas(), false, true);
        control.PaintTo(canvas, 0, 0, 160, 120);
    }
    control.CompactFormats();
    for (const TPVCharFormat& format : control.Memo().Formats)
        Check(format.UseCount > 0);
    return 0;
}
