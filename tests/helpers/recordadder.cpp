// Adds houses through the edit windows' save, for tests that need a second
// workstation writing at the same moment.
//
//   record-adder FOLDER COUNT
//   record-adder server:DATABASE COUNT
//
// The second form works on a database of the PostgreSQL server that libpq's
// environment names (PGHOST, PGPORT, PGUSER, PGPASSWORD).
//
// Prints "ready", waits for a line on stdin so that several copies start
// together, then adds COUNT houses, each with the code the window would have
// offered when it opened (taken before the save, so two programs offer the
// same codes), and prints "<saved> <failed>". Exit code 0 when all were saved.

#include "Database.h"
#include "LoginSession.h"
#include "Messages.h"
#include "RecordStore.h"

#include <QCoreApplication>
#include <QTextStream>

#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    Quellon::setMessagePresenter([](const QString &text, Quellon::MessageKind, const QString &) {
        std::cerr << text.toStdString() << std::endl;
        return int(Quellon::AnswerNone);
    });
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    std::string go;
    std::getline(std::cin, go);

    Quellon::Database db;
    const QString target = args.at(1);
    const QString serverPrefix = QStringLiteral("server:");
    if (target.startsWith(serverPrefix)) {
        const auto address = Quellon::ServerAddress::fromEnvironment(target.mid(serverPrefix.size()));
        const Quellon::OpenStatus status = db.openServer(address, qEnvironmentVariable("PGPASSWORD"), false);
        if (!status.ok()) {
            std::cerr << status.message.toStdString() << std::endl;
            return 1;
        }
    } else if (!db.openDatabase(target, false).ok()) {
        return 1;
    }
    Quellon::LoginSession session;
    session.operatorName = QStringLiteral("admin");
    Quellon::RecordStore store(db, Quellon::RecordDefinition::houses());
    const int count = args.at(2).toInt();
    int saved = 0;
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        Quellon::EditRecord record(store.definition());
        record.setValue(QStringLiteral("F_code"), store.nextCode(Quellon::RecordStore::CodeDigits));
        record.setValue(QStringLiteral("F_EmpName"), session.operatorName);
        record.setValue(QStringLiteral("F_louceng"), QStringLiteral("3楼")); // a blank house is refused
        const auto result = store.save(Quellon::RecordStore::Mode::New, record, session);
        if (result.ok())
            ++saved;
        else
            ++failed, std::cerr << result.message.toStdString() << std::endl;
    }
    out << saved << ' ' << failed << Qt::endl;
    return failed == 0 ? 0 : 1;
}
