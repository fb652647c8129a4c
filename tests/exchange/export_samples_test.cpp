// A small list of believable members exported to every format that the program writes, each read back by the
// program's own readers. With QUORVANE_EXPORT_SAMPLES set, the files are written into that folder instead, beside
// texts.txt, the texts that every one of them must show, for scripts/office-check to open in an office suite.

#include "exchange/import_readers.h"
#include "exchange/member_export.h"
#include "foundation/errors.h"
#include "foundation/last_error.h"
#include "foundation/rtf_text.h"
#include "foundation/text.h"
#include "members/custom_fields.h"
#include "tests/exchange/import_fixture.h"
#include "tests/exchange/recorded_read.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include <QXmlStreamReader>

namespace {

struct Sample {
    const char* File;
    const char* Delimiter;
    bool Cards;
};

// One file a format; the names differ also without their extensions, so that converted copies do not meet.
const Sample kSamples[] = {
    {"members-csv.csv", ",", false},   {"members-tab.txt", "Tab", false}, {"members-cards.html", "", true},
    {"members-table.html", "", false}, {"members-xls.xls", "", false},    {"members-xlsx.xlsx", "", false},
    {"members-doc.doc", "", false},    {"members-rtf.rtf", "", false},    {"members-odt.odt", "", false},
    {"members-pdf.pdf", "", false},    {"members-xml.xml", "", false},
};

/// The words of a text without any blank or line break between them, as a table's narrow cells may wrap them.
QString Squeezed(const QString& text)
{
    return QString(text).remove(QRegularExpression("\\s+"));
}

/// What a reader of the import finds in the file, every cell on a line of its own.
QString ReadByImport(ImportSourceType type, const QString& file, QChar delimiter = ',')
{
    RecordedRead read;
    const std::unique_ptr<ImportReader> reader = MakeImportReader(type, file);
    if (!reader)
        throw EError("no reader reads this kind of file");
    reader->Read({.Source = file, .HeaderRow = false, .Delimiter = delimiter}, read);
    QStringList cells;
    for (const QStringList& row : read.Shown())
        cells << row;
    return cells.join('\n');
}

class ExportSamplesTest : public ImportTest {
protected:
    void Add(const QList<Value>& values, const QList<int>& groups, const QList<std::pair<QString, QString>>& custom)
    {
        dm.DBQV.Execute(R"(INSERT INTO qvn_main (Email, FullName, FirstName, LastName, Company, Address, City, ZIP,
                           Country, Birthday, Comments, RecordDate, GroupMembership, LastGroupJoined)
                           VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                        values + QList<Value>{Value(kTestTime), static_cast<int>(groups.size()), groups.last()});
        const Value id = dm.DBQV.QueryValue("SELECT max(\"Index\") FROM qvn_main");
        for (const int group : groups)
            dm.DBQV.Execute("INSERT INTO qvn_link (UserID, GroupID) VALUES (?, ?)", {id, group});
        for (const auto& [name, value] : custom)
            dm.DBQV.Execute("INSERT INTO qvn_clnk (UserID, FieldID, Value) VALUES (?, ?, ?)",
                            {id, GetCustomFieldID(name, false, false, false), value});
    }

    /// The file as this program reads it back: the texts of its cells, its lines or its pages.
    QString ReadBack(const QString& file)
    {
        const QString extension = QFileInfo(file).suffix();
        if (extension == "csv")
            return ReadByImport(ImportSourceType::Text, file);
        if (extension == "txt")
            return ReadByImport(ImportSourceType::Text, file, '\t');
        if (extension == "xls" || extension == "xlsx")
            return ReadByImport(ImportSourceType::Excel, file);
        if (extension == "odt")
            return ReadByImport(ImportSourceType::OpenOffice, file);
        if (extension == "doc")
            return ReadByImport(ImportSourceType::Word, file);
        if (extension == "rtf")
            return RtfToPlainText(QString::fromLatin1(ReadFile(file)));
        if (extension == "pdf") {
            // In the order the text was drawn, so that the lines of a wrapped cell stay together.
            QProcess pdftotext;
            pdftotext.start("pdftotext", {"-raw", "-enc", "UTF-8", file, "-"});
            EXPECT_TRUE(pdftotext.waitForFinished()) << pdftotext.errorString();
            EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
            return QString::fromUtf8(pdftotext.readAllStandardOutput());
        }
        if (extension == "xml") {
            QFile xml(file);
            EXPECT_TRUE(xml.open(QIODevice::ReadOnly)) << file;
            QXmlStreamReader reader(&xml);
            QStringList texts;
            while (!reader.atEnd())
                if (reader.readNext() == QXmlStreamReader::Characters)
                    texts << reader.text().toString();
            EXPECT_FALSE(reader.hasError()) << reader.errorString();
            return texts.join('\n');
        }
        // A page of cards has no table to read; its text is what a browser shows.
        if (file.contains("cards"))
            return [&] {
                QTextDocument page;
                page.setHtml(QString::fromUtf8(ReadFile(file)));
                return page.toPlainText();
            }();
        return ReadByImport(ImportSourceType::Html, file);
    }
};

TEST_F(ExportSamplesTest, EveryFormatHoldsTheMembersTexts)
{
    const int rabota = NewGroup("Работа");
    CreateCustomField("Shoe size", CustomFieldType::Text, {});
    CreateCustomField("Motto", CustomFieldType::Text, {});
    // Email, full, first and last name, company, address, city, ZIP, country, birthday, notes.
    Add({"zoe.dupre@example.fr", "Zoë Dupré-Lefèvre", "Zoë", "Dupré-Lefèvre", "Dupré, Fils & Cie",
         "12 rue de la Paix\r\nAppartement 3", "Besançon", "25000", "France", "1985-07-14", "Aime les randonnées"},
        {news}, {{"Shoe size", "38"}, {"Motto", "\"Carpe\", diem"}});
    Add({"ivan.petrov@example.ru", "Иван Петров", "Иван", "Петров", "ООО «Ромашка»", "ул. Ленина, д. 5", "Москва",
         "101000", "Россия", "1979-02-01", ""},
        {rabota}, {{"Motto", "Вперёд"}});
    Add({"li.xiaolong@example.cn", "李小龍", "小龍", "李", "", "", "香港", "", "中国", "", "會員"}, {news, rabota}, {});
    Add({"ann.oneil@example.org", "Ann \"Nan\" O'Neil", "Ann", "O'Neil", "Lee, Lee & Co", "", "Cork", "T12 X2", "", "",
         ""},
        {news}, {{"Shoe size", "41"}});
    // The birthday as each format writes it: in the default date form, in the office formats' day-first form, or as
    // the XML's digits.
    const QString birthday = DateTimeText(DateTextKind::ShortDate, 0, {}, DateTime(1985, 7, 14), false);
    const QStringList texts = {"zoe.dupre@example.fr",
                               "Zoë Dupré-Lefèvre",
                               "Dupré, Fils & Cie",
                               "12 rue de la Paix",
                               "Appartement 3",
                               "Besançon",
                               birthday + "\t14/7/1985\t19850714",
                               "\"Carpe\", diem",
                               "ivan.petrov@example.ru",
                               "Иван Петров",
                               "ООО «Ромашка»",
                               "ул. Ленина, д. 5",
                               "Москва",
                               "Вперёд",
                               "Работа",
                               "李小龍",
                               "香港",
                               "會員",
                               "Ann \"Nan\" O'Neil",
                               "Lee, Lee & Co",
                               "T12 X2",
                               "41"};
    // Not every field: a table of them all leaves each column too little room on a page to stay readable.
    ExportFieldSet fields = 0;
    for (const ExportField field : {ExportField::Email, ExportField::GroupMembership, ExportField::FullName,
                                    ExportField::Company, ExportField::Address, ExportField::City, ExportField::Zip,
                                    ExportField::Birthday, ExportField::Notes, ExportField::AllCustomFields})
        fields |= ExportFieldBit(field);

    const QString samples = qEnvironmentVariable("QUORVANE_EXPORT_SAMPLES");
    const QString folder = samples.isEmpty() ? Path() : QDir(samples).absolutePath() + '/';
    ASSERT_TRUE(QDir().mkpath(folder));
    if (!samples.isEmpty())
        WriteFile(folder + "texts.txt", (texts.join('\n') + '\n').toUtf8());
    for (const Sample& sample : kSamples) {
        const QString file = folder + sample.File;
        if (!ExportMemberList({.FileName = file,
                               .Title = "Members of the choir",
                               .ShowErrors = false,
                               .FieldSet = fields,
                               .Cards = sample.Cards,
                               .Delimiter = sample.Delimiter})) {
            ADD_FAILURE() << sample.File << ": " << LastErrorText();
            continue;
        }
        if (!samples.isEmpty())
            continue;
        QString read;
        try {
            read = Squeezed(ReadBack(file));
        } catch (const EError& error) {
            ADD_FAILURE() << sample.File << ": " << error.Message();
            continue;
        }
        for (const QString& text : texts) {
            // A page shows only what the system's fonts have glyphs for.
            if (sample.File == QLatin1String("members-pdf.pdf") && text.front().script() == QChar::Script_Han &&
                QFontDatabase::families(QFontDatabase::TraditionalChinese).isEmpty())
                continue;
            const QStringList forms = text.split('\t');
            EXPECT_TRUE(std::any_of(forms.begin(), forms.end(),
                                    [&](const QString& form) { return read.contains(Squeezed(form)); }))
                << sample.File << " lacks " << text << " in " << read;
        }
    }
}

}  // namespace
