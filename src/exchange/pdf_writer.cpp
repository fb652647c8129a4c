#include "exchange/paged_output.h"
#include "exchange/table_file_kinds.h"
#include "exchange/table_layout.h"

#include <QCoreApplication>
#include <QFile>
#include <QPdfWriter>

// A PDF file of one table, drawn page by page as the rows come, with the captions at the top of every page.

namespace {

class PdfWriter : public TableFileWriter {
public:
    explicit PdfWriter(TableFileOptions options) : m_options(std::move(options)) {}

    bool Open(const QString& fileName, const QStringList& captions) override
    {
        m_file.setFileName(fileName);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(m_file.errorString());
        m_pdf = std::make_unique<QPdfWriter>(&m_file);
        m_pdf->setTitle(m_options.Title);
        m_pdf->setCreator(QCoreApplication::applicationName());
        m_pdf->setPageLayout(TablePageLayout(static_cast<int>(captions.size())));
        m_pages = MakePagedOutput(*m_pdf, {.Title = m_options.Title});
        m_pages->BeginTable(m_options.WithCaptions ? captions : QStringList{});
        return true;
    }

    bool Write(const QStringList& fields) override
    {
        if (!m_pages)
            return Fail("The file is not open");
        m_pages->AddRow(fields);
        return Check();
    }

    bool Close() override
    {
        if (!m_pages)
            return Fail("The file is not open");
        bool ok = m_pages->Finish() || Fail("The pages cannot be drawn");
        m_pages.reset();
        m_pdf.reset();
        ok = Check() && ok;
        ok = m_file.flush() && ok;
        ok = Check() && ok;
        m_file.close();
        return ok && m_error.isEmpty();
    }

private:
    /// The pages go to the file as they are finished: a full disk shows before the last row.
    bool Check()
    {
        if (m_file.error() != QFileDevice::NoError)
            return Fail(m_file.errorString());
        return true;
    }

    TableFileOptions m_options;
    QFile m_file;
    std::unique_ptr<QPdfWriter> m_pdf;
    std::unique_ptr<PagedOutput> m_pages;
};

}  // namespace

std::unique_ptr<TableFileWriter> MakePdfWriter(const TableFileOptions& options)
{
    return std::make_unique<PdfWriter>(options);
}
