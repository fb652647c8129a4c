// A letter's RTF, from a file or a row of the sent-mail table, read as the letter editor reads it; what it gives is
// written and read again, which must always work. Each byte stands for one character, as when a file is loaded.
#include "compose/letter_document.h"
#include "compose/rtf_format.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

/// A home and a GUI application of their own for the whole run: the documents use fonts.
class RtfFuzzProgram {
public:
    static RtfFuzzProgram& Get()
    {
        static RtfFuzzProgram program;
        return program;
    }

private:
    RtfFuzzProgram()
    {
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_application = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }

    QTemporaryDir m_home;
    int m_argc = 1;
    char m_name[5] = "fuzz";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QGuiApplication> m_application;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RtfFuzzProgram::Get();
    const QString rtf = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    LetterDocument letter;
    if (!ReadRtf(rtf, letter))
        return 0;
    const QStringList names = MergeFieldNames(letter.Body());
    letter.IsEmpty();
    const QString written = WriteRtf(letter);
    LetterDocument again;
    if (!ReadRtf(written, again) || MergeFieldNames(again.Body()) != names)
        std::abort();
    MergeDocument(again.Body(), [](const QString& name) { return name + "\nsecond line"; });
    RemoveEmptyFieldParagraphs(again.Body());
    return 0;
}
