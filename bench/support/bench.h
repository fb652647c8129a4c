#pragma once

#include "platform/program_state.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>

/// A fresh program in a home folder of its own, so that a benchmark never touches the user's lists or settings.
class BenchHome {
public:
    BenchHome();

    QString Path(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    ProgramState m_program;
};

/// The seconds that one run of the work takes.
double Seconds(const std::function<void()>& work);

/// The quickest of several runs, for work that is short enough to be disturbed by the machine.
double BestSeconds(int runs, const std::function<void()>& work);

/// One figure: our time against that of a reference measured in the same run.
struct Comparison {
    QString Name;
    double Seconds = 0;
    double ReferenceSeconds = 0;
    double AtMost = 0;  ///< The mark for Seconds / ReferenceSeconds.
};

/// Prints the ratio beside its mark, and says whether the mark is met.
void Report(const Comparison& comparison);
