#pragma once

// Included first by each generated unit of a test program, which compiles several tst_*.cpp together: a test
// file's QTEST_MAIN (QTEST_GUILESS_MAIN, QTEST_APPLESS_MAIN) then registers its class, to be run by name, instead
// of defining the program's main. The same file compiled alone keeps its own main.

#include <QtTest>

#include "tests/support/test_registry.h"

#ifndef QTEST_MAIN_WRAPPER
#error "QtTest no longer defines QTEST_MAIN_WRAPPER, the body of its QTEST_*MAIN macros"
#endif

#define ZORVI_TEST_JOIN(a, b) a##b
#define ZORVI_TEST_NAME(a, b) ZORVI_TEST_JOIN(a, b)

// QtTest's own body, in a function that the registry calls with the class's arguments.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                     \
    [[maybe_unused]] static const bool ZORVI_TEST_NAME(zorviTestClassRegistered, __COUNTER__) = \
        ::zorvi::test::registerTestClass(__FILE__, [](int argc, char* argv[]) -> int {          \
            TESTLIB_SELFCOVERAGE_START(#TestObject)                                             \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                  \
            __VA_ARGS__                                                                         \
            TestObject tc;                                                                      \
            QTEST_SET_MAIN_SOURCE_PATH                                                          \
            return QTest::qExec(&tc, argc, argv);                                               \
        });
