// One workstation of the eight-workstation benchmark: adds and edits houses
// through the edit windows' save for a number of seconds.
//
//   quellon-bench-workstation FOLDER SECONDS NUMBER
//   quellon-bench-workstation server:DATABASE SECONDS NUMBER
//
// The second form works on a database of the PostgreSQL server that libpq's
// environment names (PGHOST, PGPORT, PGUSER, PGPASSWORD).
//
// Prints "ready", waits for a line on stdin so that all workstations start
// together, then saves in turn a new house (with the code the window would
// have offered when it opened) and an edit of one of the houses it added
// itself (their memo, "ws<NUMBER>-<save>"), so that no two workstations
// write the same row and a lost update shows as a memo other than the last
// one written. Prints afterwards:
//   saves <saved> <failed>
//   latencies <microseconds of every save, in order>
//   house <F_ID> <the memo last saved>      (one line per house it added)

#include "Clock.h"
#include "Database.h"
#include "EditRecord.h"
#include "LoginSession.h"
#include "Messages.h"
#include "RecordDefinition.h"
#include "RecordStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace Quellon;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    setMessagePresenter([](const QString &text, MessageKind, const QString &) {
        std::cerr << text.toStdString() << std::endl;
        return int(AnswerNone);
    });
    const QString target = args.at(1);
    const double seconds = args.at(2).toDouble();
    const int number = args.at(3).toInt();

    Database db;
    const QString serverPrefix = QStringLiteral("server:");
    if (target.startsWith(serverPrefix)) {
        const ServerAddress address = ServerAddress::fromEnvironment(target.mid(serverPrefix.size()));
        const OpenStatus status = db.openServer(address, qEnvironmentVariable("PGPASSWORD"), false);
        if (!status.ok()) {
            std::cerr << status.message.toStdString() << std::endl;
            return 1;
        }
    } else if (!db.openDatabase(target, false).ok()) {
        return 1;
    }
    LoginSession session;
    session.operatorName = QStringLiteral("admin");
    RecordStore store(db, RecordDefinition::houses());
    const RecordDefinition &d = store.definition();

    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    std::string go;
    std::getline(std::cin, go);

    std::vector<qint64> latencies;
    std::vector<qint64> own;            // the houses this workstation added, in order
    std::map<qint64, QString> lastMemo; // what it last saved in each one's memo
    int saved = 0;
    int failed = 0;
    size_t nextEdit = 0;
    QElapsedTimer clock;
    clock.start();
    for (int n = 1; clock.elapsed() < qint64(seconds * 1000); ++n) {
        const QString memo = QStringLiteral("ws%1-%2").arg(number).arg(n);
        QElapsedTimer one;
        const bool edit = n % 2 == 0 && !own.empty();
        RecordStore::SaveResult result;
        qint64 id = 0;
        if (edit) {
            id = own.at(nextEdit++ % own.size());
            EditRecord record(d);
            one.start();
            // An edit window opened on the house, its memo changed, saved.
            if (!store.load(id, record)) {
                ++failed;
                continue;
            }
            record.setValue(QStringLiteral("F_memo3"), memo);
            result = store.save(RecordStore::Mode::Edit, record, session);
        } else {
            EditRecord record(d);
            record.clear(Clock::today());
            record.setValue(d.codeColumn, store.nextCode(RecordStore::CodeDigits));
            record.setValue(d.nameColumn, QStringLiteral("工作站%1居住圈%2").arg(number).arg(n));
            record.setValue(d.addressColumn, QStringLiteral("工作站%1路%2号").arg(number).arg(n));
            record.setValue(QStringLiteral("F_memo3"), memo);
            one.start();
            result = store.save(RecordStore::Mode::New, record, session);
            id = result.id;
        }
        latencies.push_back(one.nsecsElapsed() / 1000);
        if (result.ok()) {
            ++saved;
            if (!edit)
                own.push_back(id);
            lastMemo[id] = memo;
        } else {
            ++failed;
            std::cerr << result.message.toStdString() << std::endl;
        }
    }
    out << "saves " << saved << ' ' << failed << '\n' << "latencies";
    for (qint64 us : latencies)
        out << ' ' << us;
    out << '\n';
    for (const auto &[id, memo] : lastMemo)
        out << "house " << id << ' ' << memo << '\n';
    out.flush();
    return failed == 0 ? 0 : 1;
}
