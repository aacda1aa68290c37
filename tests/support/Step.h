#pragma once

#include <QTest>

// A step that failed ends the test there: a helper's QVERIFY returns only
// from the helper.
#define STEP(call)                                                                                                     \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)
