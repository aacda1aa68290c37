// quellon-demo N DIR [--seed S]: a new DIR/House.db with N generated houses and
// N/2 clients, for trying the program on a full office and for the benchmarks.

#include "DemoDataGenerator.h"
#include "BackupService.h"
#include "Database.h"
#include "FileMover.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Quellon;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("生成演示数据库：N 套房源、N/2 位客户及其跟进、成交和匹配记录。"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("N"), QStringLiteral("房源数量"));
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("新数据库所在的文件夹"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("随机种子，相同的种子得到相同的数据"),
                                        QStringLiteral("S"), QStringLiteral("1"));
    parser.addOption(seedOption);
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    bool countOk = false;
    bool seedOk = false;
    const int houses = args.size() == 2 ? args[0].toInt(&countOk) : 0;
    const quint64 seed = parser.value(seedOption).toULongLong(&seedOk);
    if (!countOk || houses < 0 || !seedOk) {
        err << QStringLiteral("用法：quellon-demo 房源数量 文件夹 [--seed 种子]") << Qt::endl;
        return 2;
    }
    const QString folder = args[1];
    const QString file = QDir(folder).absoluteFilePath(Database::databaseFileName());
    if (QFileInfo::exists(file)) {
        err << QStringLiteral("“%1”已存在。演示数据只写入新建的数据库，请换一个文件夹或先移走该文件。")
                   .arg(QDir::toNativeSeparators(file))
            << Qt::endl;
        return 1;
    }

    // The database is built in a folder of this run's own and moved into
    // place only when whole, without replacing anything: a failed run or a
    // second run at the same moment then removes only what it made itself.
    if (!QDir().mkpath(folder)) {
        err << QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(folder)) << Qt::endl;
        return 1;
    }
    QTemporaryDir work(QDir(folder).absoluteFilePath(QStringLiteral(".quellon-demo-XXXXXX")));
    if (!work.isValid()) {
        err << QStringLiteral("无法在“%1”中建立临时文件夹：%2")
                   .arg(QDir::toNativeSeparators(folder), work.errorString())
            << Qt::endl;
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    Database dm;
    const Database::OpenStatus opened = dm.openDatabase(work.path(), true);
    if (!opened.ok()) {
        err << opened.message << Qt::endl;
        return 1;
    }
    DemoDataGenerator generator(dm, seed);
    int shownPercent = -1;
    generator.setProgress([&](int done, int total) {
        const int percent = total ? int(qint64(done) * 100 / total) : 100;
        if (percent != shownPercent) {
            shownPercent = percent;
            out << QStringLiteral("\r已写入 %1 / %2 条房源和客户（%3%）").arg(done).arg(total).arg(percent) << Qt::flush;
        }
        return true;
    });
    const DemoDataGenerator::Result result = generator.generate(houses);
    // The new database named the folder it was built in for its backups;
    // the office keeps them beside the file where it ends up.
    const QString backups = QDir::toNativeSeparators(QDir(folder).absoluteFilePath(QStringLiteral("backup")));
    if (result == DemoDataGenerator::Result::Done
        && !BackupService(dm).storeFolder(backups)) {
        err << QStringLiteral("无法写入备份文件夹的设置。") << Qt::endl;
        return 1;
    }
    dm.closeDatabase();
    out << Qt::endl;
    if (result != DemoDataGenerator::Result::Done) {
        err << generator.errorText() << Qt::endl;
        return 1;
    }
    const QString built = QDir(work.path()).absoluteFilePath(Database::databaseFileName());
    QString error;
    if (!FileMover::flushFile(built, &error)) {
        err << QStringLiteral("无法写完数据库：%1").arg(error) << Qt::endl;
        return 1;
    }
    switch (FileMover::moveUnlessExists(built, file, &error)) {
    case FileMover::Result::Moved:
        FileMover::flushFolder(folder);
        break;
    case FileMover::Result::TargetExists:
        err << QStringLiteral("“%1”已由另一个程序建立，本次生成的数据没有写入。").arg(QDir::toNativeSeparators(file))
            << Qt::endl;
        return 1;
    case FileMover::Result::Failed:
        err << QStringLiteral("无法把数据库移到“%1”：%2").arg(QDir::toNativeSeparators(file), error) << Qt::endl;
        return 1;
    }
    out << QStringLiteral("已生成 %1 套房源、%2 位客户：%3，用时 %4 秒")
               .arg(houses)
               .arg(houses / 2)
               .arg(QDir::toNativeSeparators(file))
               .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
        << Qt::endl;
    return 0;
}
