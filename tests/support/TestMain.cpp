/*
 * Keeps the registry of tests, which registerTest fills from static initializers and main searches
 * by name, along with the name of the test this process runs. Both live in function-local statics,
 * so they exist at first use whatever order the initializers run in.
 */
#include "TestMain.h"

#include <QFileInfo>

#include <vector>

namespace QuellonTest {

namespace {

// Filled by static initializers, so it must exist before any of them runs.
std::vector<RegisteredTest> &registry()
{
    static std::vector<RegisteredTest> tests;
    return tests;
}

QString &currentName()
{
    static QString name;
    return name;
}

} // namespace

bool registerTest(const char *sourceFile, TestApplication application, TestRunner run, TestPreparation prepare)
{
    // The name is the file's base name without its extensions, so "/src/tst_recordstore.cpp" gives
    // "tst_recordstore". Returning true lets the call initialize a static bool.
    registry().push_back({QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName(), application, run, prepare});
    return true;
}

const RegisteredTest *findTest(const QString &name)
{
    for (const RegisteredTest &test : registry()) {
        // When two files share a base name, the one registered first is found.
        if (test.name == name)
            return &test;
    }
    return nullptr;
}

QStringList registeredTests()
{
    QStringList names;
    for (const RegisteredTest &test : registry())
        names << test.name;
    names.sort();
    return names;
}

QString currentTestName()
{
    return currentName();
}

void setCurrentTestName(const QString &name)
{
    currentName() = name;
}

QStringList argumentsForThisTest(const QStringList &arguments)
{
    // The test's name goes first, where main reads argv[1]: {"-v2"} with current test tst_x gives
    // {"tst_x", "-v2"}.
    return QStringList{currentName()} + arguments;
}

} // namespace QuellonTest
