#pragma once

#include "foundation/progress.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "tests/support/printers.h"
#include "tests/support/scripted_prompts.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

class QProcess;

/// Keeps what the progress display was told. OnUpdate is the place to press Cancel: SetProcessingCancelled(true).
class RecordedProgress : public ProgressView {
public:
    QStringList Messages;
    QList<int> Percentages;
    std::function<void()> OnUpdate;
    QStringList Captions;  ///< Every caption that a search gave the active window, in order.

    void Update(const QString& caption, const QString& message, int percent) override;
    void SetActiveWindowCaption(const QString& caption) override { Captions << caption; }
};

/// An empty folder that is the user's home from now on.
class TemporaryHome : public QTemporaryDir {
public:
    TemporaryHome();
};

/// A fresh program: an empty home, a clock stopped at kTestTime, and scripted answers.
class ProgramTest : public testing::Test {
private:
    // First, so that they outlive everything that a test or a derived fixture makes.
    TemporaryHome m_home;
    ProgramState m_program;

protected:
    /// A Wednesday.
    static inline const DateTime kTestTime{2025, 3, 12, 10, 30};

    ProgramTest();

    /// A path below the test's home.
    QString Path(const QString& relativePath = {}) const { return m_home.path() + '/' + relativePath; }
    /// Writes a file, with its folders, and gives its full path. A relative path lies below the home.
    QString WriteFile(const QString& path, const QByteArray& content) const;
    QByteArray ReadFile(const QString& path) const;

    Clock& clock = Instance<Clock>();
    ScriptedPrompts& prompts = Provide<Prompts, ScriptedPrompts>();
    RecordedProgress& progress = Provide<ProgressView, RecordedProgress>();
};

/// How many times longer a time-out lasts in a build under the address sanitizer, where the program runs several times
/// slower. A time-out only says how long a test waits in vain; what it waits for stays the same.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kTimeOutScale = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kTimeOutScale = 4;
#else
inline constexpr int kTimeOutScale = 1;
#endif
#else
inline constexpr int kTimeOutScale = 1;
#endif

/// A path in the source tree, such as "tests/fixtures/bounce.eml".
QString SourcePath(const QString& relativePath);

/// Lets a process that a test starts (a server, a screen, the program, a child of the test program) end with the test
/// program however that ends: the system stops it when the test program is gone, also after a crash or a sanitizer's
/// abort, where no destructor runs. Called before the process starts.
void EndWithTestProcess(QProcess& process);

/// Keeps a test program away from the display and from the user's files and locale. Called before Qt starts. A child
/// that a test started on a VirtualScreen keeps that screen and the home it was given.
void IsolateTestProcess();
