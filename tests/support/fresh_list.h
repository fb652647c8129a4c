#pragma once

#include "tests/support/program_test.h"

/// A program with a new, empty list open in the home's "list/" folder: every table made by the schema operations,
/// and the data module's cursors open on them.
class FreshListTest : public ProgramTest {
protected:
    FreshListTest();
    ~FreshListTest() override;

    QString ListFolder() const { return Path("list/"); }
};
