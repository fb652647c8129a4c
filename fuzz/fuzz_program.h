#pragma once

#include "platform/program_state.h"
#include "tests/support/test_foundation_host.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a program with a home of its own for the whole run, and the input as bytes and as
// text. A target's entry point is LLVMFuzzerTestOneInput, which must never raise what the code under test would not
// raise to its own callers.

class FuzzProgram {
public:
    /// The one program of the run, made on the first input.
    static FuzzProgram& Get()
    {
        static FuzzProgram program;
        return program;
    }
    QString Home() const { return m_home.path(); }

private:
    FuzzProgram()
    {
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        TestFoundationHost::Use();
    }

    int m_argc = 1;
    char m_name[5] = "fuzz";
    char* m_argv[2] = {m_name, nullptr};
    QTemporaryDir m_home;
    QCoreApplication m_application{m_argc, m_argv};
    ProgramState m_state;
};

inline QByteArray FuzzBytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QString FuzzText(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}
