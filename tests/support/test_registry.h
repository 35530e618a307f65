#pragma once

// The test classes of one test program, each run by its name: `<program> tst_x [QtTest options]`.

namespace zorvi::test {

using TestClassRunner = int (*)(int argc, char** argv);

// Registers the test class of the source file `file` under the file's name without its folder and extension
// (".../tst_x.cpp": "tst_x"), the name of its CTest entry. Always true, so that it can initialise a constant.
bool registerTestClass(const char* file, TestClassRunner run);

// Runs the test class that argv[1] names with the other arguments, as that class's own program would run with
// them; without a known name, lists the names and fails.
int runTestClass(int argc, char** argv);

}  // namespace zorvi::test
