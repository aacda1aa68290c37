#pragma once

// Many test classes share one program, so that the suite compiles and links a
// handful of programs instead of one per class. Each test file registers its
// class under the file's name; the program runs the class its first argument
// names, with the rest of the command line as Qt Test's own
// ("tests_records tst_recordstore -v2 addHouse").

#include <QString>
#include <QStringList>

namespace QuellonTest {

// The application object a test runs under.
enum class TestApplication {
    // The richest one its program links: QApplication with widgets, else
    // QGuiApplication with Qt Gui, else QCoreApplication.
    Full,
    Core,
};

using TestRunner = int (*)(int argc, char **argv);
using TestPreparation = void (*)();

struct RegisteredTest
{
    QString name;
    TestApplication application = TestApplication::Full;
    TestRunner run = nullptr;
    // Runs before the application object exists (the class's initMain()).
    TestPreparation prepare = nullptr;
};

// Registers a test under the base name of its source file; called from a
// static initializer in each test file.
bool registerTest(const char *sourceFile, TestApplication application, TestRunner run,
                  TestPreparation prepare = nullptr);
const RegisteredTest *findTest(const QString &name);
QStringList registeredTests();

// The test this program runs, and the arguments that start this program on
// the same test again (for a test that runs itself in a child process).
QString currentTestName();
void setCurrentTestName(const QString &name);
QStringList argumentsForThisTest(const QStringList &arguments);

} // namespace QuellonTest

#define QUELLON_TEST_MAIN_IMPL(TestObject, application)                                                                \
    namespace {                                                                                                        \
    int quellonRun##TestObject(int argc, char **argv)                                                                  \
    {                                                                                                                  \
        TestObject tc;                                                                                                 \
        QTest::setMainSourcePath(__FILE__);                                                                            \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    const bool quellonRegistered##TestObject = QuellonTest::registerTest(                                              \
        __FILE__, application, &quellonRun##TestObject, &QTest::Internal::callInitMain<TestObject>);                   \
    }

// In place of QTEST_MAIN: the class runs under the richest application object.
#define QUELLON_TEST_MAIN(TestObject) QUELLON_TEST_MAIN_IMPL(TestObject, QuellonTest::TestApplication::Full)
// In place of QTEST_GUILESS_MAIN: the class runs under a QCoreApplication.
#define QUELLON_GUILESS_TEST_MAIN(TestObject) QUELLON_TEST_MAIN_IMPL(TestObject, QuellonTest::TestApplication::Core)
