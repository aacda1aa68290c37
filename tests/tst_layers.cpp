// The modules stand in one order, lowest first, and each may use only those
// before it: its library links them, its files include their headers. Plain
// classes (a module's root folder) never include a window header, so they
// build and test without widgets. Reports, statistics and export (output)
// and administration (admin) sit side by side and use neither each other.

#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtTest>

namespace {
const QString SourceDir = QStringLiteral(QUELLON_SOURCE_DIR);

// Module -> rank; equal ranks are peers that may not use each other.
const QList<QPair<QString, int>> Modules = {
    {"support", 0}, {"data", 1}, {"app", 2}, {"codes", 3}, {"grid", 4},
    {"records", 5}, {"output", 6}, {"admin", 6}, {"main", 7},
};

int rankOf(const QString &module)
{
    for (const auto &[name, rank] : Modules) {
        if (name == module)
            return rank;
    }
    return -1;
}

struct Place
{
    QString module;
    bool gui = false;
};

// Where a file of the source tree lives: its module and whether it is in
// the module's window part.
Place placeOf(const QString &relativePath)
{
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    Place p;
    p.module = parts.value(0);
    p.gui = parts.contains(QStringLiteral("gui"));
    return p;
}

QStringList moduleFiles()
{
    QStringList files;
    for (const auto &module : Modules) {
        const QString root = SourceDir + QLatin1Char('/') + module.first;
        if (!QFileInfo(root).isDir())
            continue;
        QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(SourceDir).relativeFilePath(it.next());
    }
    return files;
}
} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void includesFollowTheOrder();
    void librariesLinkOnlyModulesBelow();
    void engineSpecificsStayInData();
};

void TestLayers::includesFollowTheOrder()
{
    const QStringList files = moduleFiles();
    QVERIFY(files.size() > 100);
    QHash<QString, Place> headers; // file name -> where it lives
    for (const QString &file : files) {
        if (file.endsWith(QLatin1String(".h"))) {
            const QString name = QFileInfo(file).fileName();
            QVERIFY2(!headers.contains(name), qPrintable(QStringLiteral("two headers named ") + name));
            headers.insert(name, placeOf(file));
        }
    }
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList wrong;
    for (const QString &file : files) {
        QFile f(SourceDir + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        Place from = placeOf(file);
        // The program's entry point starts the windows.
        if (file == QLatin1String("main/main.cpp"))
            from.gui = true;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = include.globalMatch(text); it.hasNext();) {
            const QString name = QFileInfo(it.next().captured(1)).fileName();
            if (!headers.contains(name))
                continue; // generated (moc) or the test's own
            const Place to = headers.value(name);
            const int fromRank = rankOf(from.module);
            const int toRank = rankOf(to.module);
            const bool higher = toRank > fromRank || (toRank == fromRank && to.module != from.module);
            const bool windowInPlain = to.gui && !from.gui;
            if (higher || windowInPlain)
                wrong << file + QStringLiteral(" includes ") + to.module + (to.gui ? "/gui/" : "/") + name;
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestLayers::librariesLinkOnlyModulesBelow()
{
    static const QRegularExpression link(QStringLiteral("target_link_libraries\\(\\s*quellon_(\\w+?)(_gui)?\\s([^)]*)\\)"));
    static const QRegularExpression used(QStringLiteral("quellon_(\\w+?)(_gui)?(?=\\s|$)"));
    QStringList wrong;
    int checked = 0;
    for (const auto &[module, rank] : Modules) {
        QFile f(SourceDir + QLatin1Char('/') + module + QStringLiteral("/CMakeLists.txt"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(1) != module)
                continue; // an executable or a helper of the module
            const bool gui = !m.captured(2).isEmpty();
            ++checked;
            for (auto u = used.globalMatch(m.captured(3)); u.hasNext();) {
                const auto lib = u.next();
                const QString other = lib.captured(1);
                const bool otherGui = !lib.captured(2).isEmpty();
                const int otherRank = rankOf(other);
                QVERIFY2(otherRank >= 0, qPrintable(QStringLiteral("unknown module quellon_") + other));
                const bool below = otherRank < rank || (other == module && gui && !otherGui);
                if (!below || (otherGui && !gui))
                    wrong << QStringLiteral("quellon_%1%2 links %3").arg(module, gui ? "_gui" : "", lib.captured(0));
            }
        }
    }
    QVERIFY(checked >= 10);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// What is particular to one engine (its driver's name, its own statements,
// its error codes, its C interface) is known to data/ alone: every other
// module asks data/ and runs on both engines alike.
void TestLayers::engineSpecificsStayInData()
{
    static const QRegularExpression specific(
        QStringLiteral("\"QSQLITE|\"QPSQL|\\bPRAGMA\\s|\\bsqlite3|\\bPQ[a-zA-Z]+\\(|driverName\\(\\)|\"[0-9][0-9A-Z]{4}\""));
    QStringList wrong;
    for (const QString &file : moduleFiles()) {
        if (file.startsWith(QLatin1String("data/")))
            continue;
        QFile f(SourceDir + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        int number = 0;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            ++number;
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue;
            const QRegularExpressionMatch m = specific.match(line);
            if (m.hasMatch())
                wrong << QStringLiteral("%1:%2: %3").arg(file).arg(number).arg(m.captured(0));
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

QUELLON_GUILESS_TEST_MAIN(TestLayers)
#include "tst_layers.moc"
