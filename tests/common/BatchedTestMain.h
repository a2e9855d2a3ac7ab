#pragma once

// Read before each source of a batched test program: QTest's main macros then define the test's
// main function under a name of its own and add it to the program's registry, instead of
// defining main. What the function does is what QTest's main does, with the application class
// the test's libraries choose.
#include "tests/common/TestBatch.h"

#include <QtTest/qtest.h>

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                    \
    static int veltraneTestMain_##TestObject(int argc, char *argv[])                                           \
    {                                                                                                          \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                                \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                     \
        __VA_ARGS__                                                                                            \
        TestObject tc;                                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                                  \
    }                                                                                                          \
    [[maybe_unused]] static const bool veltraneTestAdded_##TestObject =                                        \
        TestBatch::add(#TestObject, &veltraneTestMain_##TestObject);
