#pragma once

#include "exchange/exchange_host.h"
#include "platform/program_state.h"

#include <functional>

/// The exchange layer's host of a test: the layer's own answers, except those that the test sets here.
class TestExchangeHost : public ExchangeAlone {
public:
    std::function<int(const QStringList& lines, bool showMessages)> ScriptLines;
    QString Delimiter;  ///< The delimiter kept with the settings; empty for none. A session does not change it.
    /// The collected addresses, as the main window's dialog would have received them; set, it replaces the layer's
    /// own answer.
    std::function<void(const QString& caption, const QString& message, const QStringList& addresses)> Addresses;

    /// The program's ExchangeHost when a test or its fixture provided one, else a fresh one provided now.
    static TestExchangeHost& Use()
    {
        if (auto* host = dynamic_cast<TestExchangeHost*>(&ExchangeLayerHost()))
            return *host;
        return Provide<ExchangeHost, TestExchangeHost>();
    }

    int RunScriptLines(const QStringList& lines, bool showMessages) override
    {
        return ScriptLines ? ScriptLines(lines, showMessages) : ExchangeAlone::RunScriptLines(lines, showMessages);
    }
    QString DefaultDelimiter() override { return Delimiter; }
    void ProcessAddresses(const QString& caption, const QString& message, const QStringList& addresses) override
    {
        if (!Addresses)
            return ExchangeAlone::ProcessAddresses(caption, message, addresses);
        Addresses(caption, message, addresses);
    }
};
