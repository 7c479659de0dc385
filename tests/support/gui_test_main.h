#pragma once

#include "platform/ui/application.h"

#include <QTest>

// Like QTEST_MAIN, with the program's application object, so that an
// exception thrown by an event handler is reported as in the program.
#define VARNELIS_UI_TEST_MAIN(TestObject)                                                                              \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        ui::Application app(argc, argv);                                                                               \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
