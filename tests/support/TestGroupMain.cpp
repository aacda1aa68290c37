// The main function of every test program: runs the registered test its first
// argument names, under the application object a test program of its own
// would have had (its program's Qt libraries decide which).

#include "TestMain.h"

#include <QCoreApplication>
#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#endif

#include <cstdio>
#include <vector>

namespace {

template<typename Application>
int runUnder(const QuellonTest::RegisteredTest &test, int argc, char **argv)
{
    Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    return test.run(argc, argv);
}

void listTests(FILE *to)
{
    for (const QString &name : QuellonTest::registeredTests())
        std::fprintf(to, "  %s\n", qPrintable(name));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s TEST [Qt Test options]\nthe tests of this program:\n", argv[0]);
        listTests(stderr);
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    const QuellonTest::RegisteredTest *test = QuellonTest::findTest(name);
    if (!test) {
        std::fprintf(stderr, "%s holds no test named %s; it holds:\n", argv[0], argv[1]);
        listTests(stderr);
        return 2;
    }
    QuellonTest::setCurrentTestName(name);
    // The test sees the command line without its name, as a program of its own would.
    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    if (test->prepare)
        test->prepare();
    if (test->application == QuellonTest::TestApplication::Core)
        return runUnder<QCoreApplication>(*test, count, arguments.data());
#if defined(QT_WIDGETS_LIB)
    return runUnder<QApplication>(*test, count, arguments.data());
#elif defined(QT_GUI_LIB)
    return runUnder<QGuiApplication>(*test, count, arguments.data());
#else
    return runUnder<QCoreApplication>(*test, count, arguments.data());
#endif
}
