#include "app/address_update_batch.h"

#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/transactions.h"
#include "foundation/format.h"
#include "foundation/processing_summary.h"
#include "foundation/product_registry.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "members/address_changes.h"
#include "members/member_messages.h"
#include "members/request_checks.h"
#include "platform/clock.h"
#include "platform/program_state.h"

namespace {

/// Lines written between two commits of a long list.
constexpr int kLinesPerCommit = 500;

AddressChangeOptions AdministratorChange(bool interactive, bool acknowledge)
{
    return {.IgnoreRules = false,
            .Interactive = interactive,
            .SendAcknowledgement = acknowledge,
            .Date = Now(),
            .ByAdministrator = true};
}

void AddFailure(QStringList& failures, const QString& item)
{
    if (!LastResultText().isEmpty())
        failures << LastResultText() + "|" + item;
}

/// The list's own transaction, committed on every way out, so that the lines done stay done.
class BatchTransaction {
public:
    BatchTransaction() : m_own(!InListTransaction())
    {
        if (m_own)
            StartTransaction();
    }
    ~BatchTransaction()
    {
        if (m_own)
            CommitTransaction();
    }
    Q_DISABLE_COPY_MOVE(BatchTransaction)

    void Commit()
    {
        if (m_own)
            CommitAndRestartTransaction();
    }

private:
    bool m_own;
};

class AddressBatch {
public:
    AddressBatch(const QStringList& lines, bool acknowledge) : m_lines(lines), m_acknowledge(acknowledge) {}

    AddressUpdateOutcome Run();

private:
    /// False when the user chose to stop.
    bool AskAboutLine(int number, const AddressChangeLine& line);
    /// False when the batch ends here.
    bool ChangeLine(int position, const AddressChangeLine& line);

    QStringList m_lines;
    bool m_acknowledge;
    bool m_yesToAll = false;
    AddressUpdateOutcome m_outcome;
};

AddressUpdateOutcome AddressBatch::Run()
{
    // A Cancel of an earlier run must not stop this one before its first line, which a short list that never
    // opens the progress display would otherwise do.
    SetProcessingCancelled(false);
    const ProgressScope progress(m_lines.size() > 100 ? ProgressScope::WithBeep : ProgressScope::Quietly);
    BatchTransaction transaction;
    for (int i = 0; i < m_lines.size(); ++i) {
        const AddressChangeLine line = ReadAddressChangeLine(m_lines[i]);
        if (!line.Readable) {
            LastResultText() = line.Failure;
            // Nobody waits on an open transaction while the question is on the screen.
            transaction.Commit();
            if (!AskAboutLine(i + 1, line))
                break;
            AddFailure(m_outcome.Failures, m_lines[i]);
            continue;
        }
        if (!ChangeLine(i, line))
            break;
        if ((i + 1) % kLinesPerCommit == 0)
            transaction.Commit();
    }
    return m_outcome;
}

bool AddressBatch::AskAboutLine(int number, const AddressChangeLine& line)
{
    if (m_yesToAll)
        return true;
    const Answer answer = MessageDialog({.Text = Format("Line %d could not be processed: ", number) + "\n\n" +
                                                 line.Failure + "\n\n" + "Continue processing?",
                                         .Type = MessageType::Confirmation,
                                         .Buttons = {Answer::Yes, Answer::No, Answer::YesToAll}});
    if (answer == Answer::YesToAll) {
        m_yesToAll = true;
        return true;
    }
    if (answer == Answer::Yes)
        return true;
    m_outcome.Reopen = true;
    return false;
}

bool AddressBatch::ChangeLine(int position, const AddressChangeLine& line)
{
    if (!UpdateProgress(
            {.Caption = "Updating Addresses",
             .Message = Format("Changing %s to %s", line.OldAddress.GetAddress(), line.NewAddress.GetAddress()),
             .Position = position + 1,
             .Total = m_lines.size()}))
        return false;
    Savepoint savepoint(dmQV().DBQV);
    bool changed = false;
    try {
        changed =
            ChangeEmailAddressOrDomain(line.OldAddress, line.NewAddress, AdministratorChange(false, m_acknowledge));
        savepoint.Release();
    } catch (const std::exception& error) {
        savepoint.RollbackTo();
        LastResultText() = QString::fromUtf8(error.what());
    }
    AddFailure(m_outcome.Failures, line.OldAddress.GetAddress());
    return changed;
}

}  // namespace

AddressChangeLine ReadAddressChangeLine(const QString& text)
{
    AddressChangeLine line;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return line;
    const qsizetype comma = trimmed.indexOf(',');
    if (comma < 0) {
        line.Failure = "Comma not specified";
        return line;
    }
    line.OldAddress = TextToSmtpAddress(trimmed.left(comma).trimmed());
    if (!line.OldAddress.GetAddress().contains('@')) {
        line.Failure = "Old address not specified";
        return line;
    }
    line.NewAddress = TextToSmtpAddress(trimmed.mid(comma + 1).trimmed());
    int code = 0;
    if (!ValidEmailAddressEx(line.NewAddress, false, {}, {}, code, false)) {
        line.Failure = "New address invalid: " + GetEmailErrorCode(code);
        return line;
    }
    line.Readable = true;
    return line;
}

AddressUpdateOutcome CarryOutAddressUpdate(const AddressUpdateRequest& request)
{
    switch (request.Kind) {
    case AddressUpdateKind::Single:
        ChangeEmailAddressOrDomain(TextToSmtpAddress(request.OldText.trimmed()),
                                   TextToSmtpAddress(request.NewText.trimmed()),
                                   AdministratorChange(true, request.Acknowledge));
        return {};
    case AddressUpdateKind::Domain:
        ChangeEmailAddressOrDomain(MakeSmtpAddress("*@" + request.OldText.trimmed()),
                                   MakeSmtpAddress("*@" + request.NewText.trimmed()),
                                   AdministratorChange(true, request.Acknowledge));
        return {};
    case AddressUpdateKind::Batch: break;
    }
    QStringList lines = request.Lines;
    // A list that ends with a line break has no empty last line.
    if (!lines.isEmpty() && lines.back().trimmed().isEmpty())
        lines.removeLast();
    AddressUpdateOutcome outcome = AddressBatch(lines, request.Acknowledge).Run();
    if (!outcome.Reopen && !outcome.Failures.isEmpty() && Instance<TProgramSettings>().AlwaysShowProcessingFailures)
        ShowProcessingSummary(Format("%s was unable to update all of your email addresses",
                                     QString::fromLatin1(ProductRegistry::kProduct)),
                              outcome.Failures, false, true);
    return outcome;
}
