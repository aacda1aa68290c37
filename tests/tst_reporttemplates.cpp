/*
 * Qt Test cases for report templates: saving and loading template files, the file version each
 * template gets, the read errors users see, how a report run treats a missing dataset, and how the
 * template store finds, prefers and shares templates. The helper everything() builds one large
 * template that most cases save and load. writeFile and readFile put raw bytes on disk and read
 * them back for checks. Each case makes its own temporary folder or database, so no case depends
 * on what another left behind.
 */
#include "MemoryReportDataset.h"
#include "ReportRun.h"
#include "ReportTemplateFile.h"
#include "ReportTemplateStore.h"
#include "StoredNames.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quellon;

namespace {

// A template using every kind of band and item and every flag, so that a
// round trip that drops any of them shows.
ReportTemplate everything()
{
    ReportTemplate t;
    t.title = QStringLiteral("全部栏目");
    t.paperSize = QSize(2500, 3530);
    t.orientation = ReportTemplate::Orientation::Landscape;
    t.margins = QMargins(50, 60, 70, 80);
    // Eleven kinds, one band each, added in this order, so band i of the result always has
    // kinds[i].
    const QList<ReportBand::Kind> kinds = {
        ReportBand::Kind::ReportTitle,  ReportBand::Kind::PageHeader,   ReportBand::Kind::ColumnHeader,
        ReportBand::Kind::GroupHeader,  ReportBand::Kind::MasterData,   ReportBand::Kind::DetailHeader,
        ReportBand::Kind::DetailData,   ReportBand::Kind::DetailFooter, ReportBand::Kind::GroupFooter,
        ReportBand::Kind::Summary,      ReportBand::Kind::PageFooter,
    };
    int n = 0;
    for (ReportBand::Kind kind : kinds) {
        ReportBand b;
        b.kind = kind;
        // Heights run 40, 50, … 140, so each band differs from its neighbours and a reordering or
        // lost height makes the comparison fail.
        b.height = 40 + n * 10;
        // Only the two data bands get a dataset and the data flags, with opposite values where a
        // flag can differ: the master band reads the current row, starts a new page and is not
        // optional; the detail band reads all rows and is optional.
        if (kind == ReportBand::Kind::DetailData || kind == ReportBand::Kind::MasterData) {
            b.dataset = kind == ReportBand::Kind::DetailData ? QStringLiteral("DDSdetail2") : QStringLiteral("DDSmain");
            b.rows = kind == ReportBand::Kind::MasterData ? ReportDataset::Rows::Current : ReportDataset::Rows::All;
            b.keepTogether = true;
            b.startNewPage = kind == ReportBand::Kind::MasterData;
            b.printIfEmpty = true;
            b.optional = kind == ReportBand::Kind::DetailData;
        }
        // Only the group header carries a group field; on every other band it stays at its
        // default, which the round trip must also keep.
        if (kind == ReportBand::Kind::GroupHeader)
            b.groupField = QStringLiteral("F_area");
        ReportItem text;
        text.name = QStringLiteral("Memo%1").arg(n);
        text.rect = QRect(10 * n, 5, 300, 50);
        // The text mixes a plain field, an aggregate, a dataset-qualified field and page counters,
        // so every placeholder form is stored verbatim.
        text.text = QStringLiteral("房源 [F_code] 共 [COUNT()] 条 [DDSdetail2.F_GJdate] [Page]/[Pages]");
        text.font = {QStringLiteral("黑体"), 10.5, true, true};
        text.alignment = Qt::AlignRight | Qt::AlignBottom;
        text.frameSides = ReportItem::Left | ReportItem::Bottom;
        text.frameWidth = 3;
        text.textColor = QColor(QStringLiteral("#123456"));
        text.fillColor = QColor(QStringLiteral("#abcdef"));
        text.wordWrap = true;
        text.canGrow = true;
        text.decimals = 2;
        text.thousands = true;
        // The date format holds non-ASCII characters, so the writer and reader must keep the
        // text's encoding intact.
        text.dateFormat = QStringLiteral("yyyy年mm月dd日");
        b.items << text;
        ReportItem line;
        line.kind = ReportItem::Kind::Line;
        line.rect = QRect(0, 0, 500, 0);
        ReportItem box;
        box.kind = ReportItem::Kind::Rectangle;
        box.rect = QRect(1, 2, 3, 4);
        ReportItem picture;
        picture.kind = ReportItem::Kind::Picture;
        picture.rect = QRect(0, 0, 400, 300);
        picture.field = QStringLiteral("DDSdetail1.F_SETimage");
        ReportItem check;
        check.kind = ReportItem::Kind::CheckBox;
        check.rect = QRect(0, 0, 40, 40);
        check.field = QStringLiteral("F_IFsale");
        ReportItem chart;
        chart.kind = ReportItem::Kind::Chart;
        chart.rect = QRect(0, 0, 1200, 700);
        chart.field = QStringLiteral("DDSmain.F_FWtype");
        chart.text = QStringLiteral("房屋类型");
        // Chart settings vary with n so both values of each setting are written: odd n gives a
        // pie, even n a shaded bar, and n divisible by 3 (0, 3, 6, 9) leaves the sum field empty;
        // for example n = 4 gives a shaded bar summing F_jzMianji.
        chart.chartType = n % 2 ? ChartType::Pie : ChartType::Bar;
        chart.chartShaded = n % 2 == 0;
        chart.chartSum = n % 3 ? QStringLiteral("F_jzMianji") : QString();
        // Every band ends up with the same six items in this order: text, line, rectangle,
        // picture, check box, chart.
        b.items << line << box << picture << check << chart;
        t.bands << b;
        ++n;
    }
    return t;
}

// If the file cannot be opened, QVERIFY records the failure and returns from this helper only. The
// calling test keeps running, but it is already marked failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file yields an empty array, so a content comparison fails instead of the test
    // stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestReportTemplates : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEverything();
    void versionIsTheLowestThatHoldsTheTemplate();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void runRefusesADatasetNotHanded();
    void optionalBandWithoutItsDatasetIsLeftOut();
    void failedSaveKeepsTheOldFile();
    void storeFindsWithoutLetterCase();
    void storePrefersTheUsersFolder();
    void storeNamesAMissingTemplate();
    void shippedTemplatesLoad();
    void officeTemplatesAreShared();
};

void TestReportTemplates::roundTripKeepsEverything()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frTest.frf"));
    ReportTemplate t = everything();
    QString error;
    // save and load report through the error string, which is printed when a check fails.
    QVERIFY2(ReportTemplateFile::save(t, path, &error), qPrintable(error));
    const auto back = ReportTemplateFile::load(path, &error);
    QVERIFY2(back, qPrintable(error));
    // load sets the name from the file name. Copying it into t lets the whole-template comparison
    // below ignore it, while the next line checks its value.
    t.name = back->name;
    QCOMPARE(back->name, QStringLiteral("frTest.frf"));
    QCOMPARE(back->bands.size(), t.bands.size());
    for (int i = 0; i < t.bands.size(); ++i)
        QVERIFY2(back->bands.at(i) == t.bands.at(i), qPrintable(bandKindName(t.bands.at(i).kind)));
    QVERIFY(*back == t);
    // The space after the colon appears only in indented JSON, so this checks both the format
    // marker and that the file is written in readable, indented form.
    QVERIFY(readFile(path).contains("\"format\": \"quellon-report\""));
}

// A workstation not yet updated reads every template but one with a chart,
// and refuses that one rather than printing it without its chart.
void TestReportTemplates::versionIsTheLowestThatHoldsTheTemplate()
{
    ReportTemplate plain = everything();
    // Removing every chart leaves a template that version 1 can hold.
    for (ReportBand &band : plain.bands)
        band.items.removeIf([](const ReportItem &item) { return item.kind == ReportItem::Kind::Chart; });
    const auto versionOf = [](const ReportTemplate &t) {
        // versionOf serializes in memory and reads back the version field. A missing or
        // non-integer field gives 0, which fails both comparisons.
        return QJsonDocument::fromJson(ReportTemplateFile::toJson(t)).object().value(QStringLiteral("version")).toInt();
    };
    QCOMPARE(versionOf(plain), 1);
    QCOMPARE(versionOf(everything()), 2);
    // A version 1 file of the program before charts reads as it did.
    QString error;
    // A hand-written version 1 file with no format features beyond that version must still parse.
    const QByteArray old = R"({"format":"quellon-report","version":1,"bands":[{"kind":"summary","height":50,
        "items":[{"kind":"text","rect":[0,0,300,50],"text":"[SUM(F_num)]"}]}]})";
    const auto read = ReportTemplateFile::fromJson(old, QStringLiteral("frOld.frf"), &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->bands.at(0).items.at(0).text, QStringLiteral("[SUM(F_num)]"));
}

// Each row pairs bytes that must fail to load with a fragment the error text must contain.
void TestReportTemplates::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // Version 3 is above the highest version the writer produces (2), so it must be refused as
    // newer, not read partly.
    QTest::newRow("newer version") << QByteArray(R"({"format":"quellon-report","version":3,"bands":[]})")
                                   << QStringLiteral("较新版本");
    // The version is valid, but the chart type is not one the reader knows; the error must quote
    // the type.
    QTest::newRow("unknown chart type")
        << QByteArray(R"({"format":"quellon-report","version":2,"bands":[{"kind":"summary","items":[{"kind":"chart","chart":{"type":"radar"}}]}]})")
        << QStringLiteral("未知的图表类型“radar”");
    // The JSON is cut off mid-array, so parsing itself fails.
    QTest::newRow("damaged json") << QByteArray(R"({"format":"quellon-report","version":1,"bands":[)")
                                  << QStringLiteral("已损坏");
    QTest::newRow("not a template") << QByteArray(R"({"format":"something-else","version":1})")
                                    << QStringLiteral("不是本程序的报表模板");
    QTest::newRow("unknown band")
        << QByteArray(R"({"format":"quellon-report","version":1,"bands":[{"kind":"crossTab","height":50}]})")
        << QStringLiteral("未知的栏目类型“crossTab”");
    QTest::newRow("unknown item")
        << QByteArray(R"({"format":"quellon-report","version":1,"bands":[{"kind":"summary","items":[{"kind":"script"}]}]})")
        << QStringLiteral("未知的项目类型“script”");
    // A detail data band without a dataset must be refused at load time, not when the report runs.
    QTest::newRow("detail without dataset")
        << QByteArray(R"({"format":"quellon-report","version":1,"bands":[{"kind":"detailData"}]})")
        << QStringLiteral("没有指定数据集");
}

void TestReportTemplates::refusesWhatItCannotRead()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frBad.frf"));
    writeFile(path, content);
    QString error;
    // load returns an empty optional on failure and fills error.
    QVERIFY(!ReportTemplateFile::load(path, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // The message must also name the file, so a user can tell which template is bad.
    QVERIFY2(error.contains(path), qPrintable(error));
}

void TestReportTemplates::runRefusesADatasetNotHanded()
{
    ReportTemplate t;
    t.name = QStringLiteral("frFyGenjin.frf");
    ReportBand master;
    master.kind = ReportBand::Kind::MasterData;
    master.dataset = QStringLiteral("DDSmain");
    ReportBand detail;
    detail.kind = ReportBand::Kind::DetailData;
    detail.dataset = QStringLiteral("DDSdetail2");
    // The detail band names DDSdetail2, but only DDSmain is added to the data below, so the run
    // must fail.
    t.bands << master << detail;
    ReportData data;
    data.add(std::make_shared<QuellonTest::MemoryReportDataset>(QStringLiteral("DDSmain"), QStringList {QStringLiteral("F_code")},
                                                                QList<QVariantList> {{QStringLiteral("F0001")}}));
    ReportRun run;
    // The spy is connected before start, so a finished signal sent while start is still running is
    // not missed.
    QSignalSpy finished(&run, &ReportRun::finished);
    run.start(t, data);
    // The run ends asynchronously; waiting up to 10 seconds bounds a hang instead of blocking
    // forever.
    QVERIFY(finished.wait(10000));
    QVERIFY(run.isFinished());
    // No pages are produced when a dataset is missing. The error names both the missing dataset
    // and the template.
    QCOMPARE(run.pageCount(), 0);
    QVERIFY2(run.errorText().contains(QStringLiteral("DDSdetail2")), qPrintable(run.errorText()));
    QVERIFY2(run.errorText().contains(QStringLiteral("frFyGenjin.frf")), qPrintable(run.errorText()));
}

void TestReportTemplates::optionalBandWithoutItsDatasetIsLeftOut()
{
    ReportTemplate t;
    ReportBand master;
    master.kind = ReportBand::Kind::MasterData;
    master.dataset = QStringLiteral("DDSmain");
    ReportItem code;
    code.rect = QRect(0, 0, 500, 50);
    code.text = QStringLiteral("[F_code]");
    master.items << code;
    ReportBand pictures;
    pictures.kind = ReportBand::Kind::DetailData;
    pictures.dataset = QStringLiteral("DDSdetail1");
    // Unlike the case above, this detail band is optional, so its missing dataset must drop the
    // band rather than fail the run.
    pictures.optional = true;
    ReportItem picture;
    picture.kind = ReportItem::Kind::Picture;
    picture.field = QStringLiteral("F_SETimage");
    pictures.items << picture;
    t.bands << master << pictures;
    ReportData data;
    data.add(std::make_shared<QuellonTest::MemoryReportDataset>(QStringLiteral("DDSmain"), QStringList {QStringLiteral("F_code")},
                                                                QList<QVariantList> {{QStringLiteral("F0001")}}));
    ReportRun run;
    QSignalSpy finished(&run, &ReportRun::finished);
    run.start(t, data);
    QVERIFY(finished.wait(10000));
    QVERIFY2(run.errorText().isEmpty(), qPrintable(run.errorText()));
    QCOMPARE(run.pageCount(), 1);
    // The master row's value is printed exactly once, so the master band ran although its optional
    // detail band was left out.
    QCOMPARE(run.find(0, QStringLiteral("F0001")).size(), 1);
}

void TestReportTemplates::failedSaveKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("frFyList.frf"));
    writeFile(path, "old template");
    // Owner read and execute only: the existing file can be read, but no new file, such as a
    // temporary one, can be created in the folder.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The superuser writes into read-only folders: lock it harder then.
    bool immutable = false;
    {
        // If a probe file can still be created, the read-only bit is ignored for this user, for
        // instance the superuser.
        QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            // chattr +i makes the folder immutable even to the superuser. If that fails, write
            // permission is restored so the temporary folder can be deleted, and the case is
            // skipped.
            immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
            if (!immutable) {
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                QSKIP("the folder cannot be made read-only for this user");
            }
        }
    }
    QString error;
    // The result is only stored here, because the locks must be undone before any check can return
    // early and leave a folder that cannot be removed.
    const bool saved = ReportTemplateFile::save(everything(), path, &error);
    if (immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!saved);
    QVERIFY2(error.contains(path), qPrintable(error));
    // The old bytes must be untouched, and the folder must hold no leftover file beside them.
    QCOMPARE(readFile(path), QByteArray("old template"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {QStringLiteral("frFyList.frf")});
}

void TestReportTemplates::storeFindsWithoutLetterCase()
{
    QTemporaryDir dir;
    const QString shipped = dir.filePath(QStringLiteral("Qr"));
    QVERIFY(QDir().mkpath(shipped));
    QString error;
    QVERIFY(ReportTemplateFile::save(everything(), QDir(shipped).filePath(QStringLiteral("frFyGenJin.frf")), &error));
    // The user folder does not exist, so every lookup can only come from the shipped folder.
    const ReportTemplateStore store(dir.filePath(QStringLiteral("user")), shipped);
    // find matches regardless of letter case and returns the path with the name's spelling on
    // disk, here with a capital J.
    QCOMPARE(QFileInfo(store.find(QStringLiteral("frFyGenjin.frf"))).fileName(), QStringLiteral("frFyGenJin.frf"));
    QCOMPARE(QFileInfo(store.find(QStringLiteral("FRFYGENJIN.FRF"))).fileName(), QStringLiteral("frFyGenJin.frf"));
    const auto loaded = store.load(QStringLiteral("frfygenjin.frf"), &error);
    QVERIFY2(loaded, qPrintable(error));
    QCOMPARE(loaded->title, QStringLiteral("全部栏目"));
}

void TestReportTemplates::storePrefersTheUsersFolder()
{
    QTemporaryDir dir;
    const QString shipped = dir.filePath(QStringLiteral("Qr"));
    const QString user = dir.filePath(QStringLiteral("user/Qr"));
    QVERIFY(QDir().mkpath(shipped));
    ReportTemplate t = everything();
    QString error;
    QVERIFY(ReportTemplateFile::save(t, QDir(shipped).filePath(QStringLiteral("frFyList.frf")), &error));
    const ReportTemplateStore store(user, shipped);
    // With no user copy, load falls back to the shipped file.
    QCOMPARE(store.load(QStringLiteral("frFyList.frf"), &error)->title, QStringLiteral("全部栏目"));

    // The designer's save goes to the user's folder (made on the way) and wins from then on.
    t.title = QStringLiteral("改过的");
    // store.save writes to the user folder, creating user/Qr first, since it does not exist yet.
    QVERIFY2(store.save(t, QStringLiteral("frFyList.frf"), &error), qPrintable(error));
    QVERIFY(QFileInfo::exists(QDir(user).filePath(QStringLiteral("frFyList.frf"))));
    // With both copies present, the user's copy wins, even when the name is looked up in a
    // different case.
    QCOMPARE(store.load(QStringLiteral("FRFYLIST.frf"), &error)->title, QStringLiteral("改过的"));
    // The shipped file keeps its original title, so saving never overwrites it.
    QCOMPARE(ReportTemplateFile::load(QDir(shipped).filePath(QStringLiteral("frFyList.frf")), &error)->title,
             QStringLiteral("全部栏目"));
}

void TestReportTemplates::storeNamesAMissingTemplate()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Qr"))));
    QString error;
    QVERIFY(ReportTemplateFile::save(everything(), dir.filePath(QStringLiteral("Qr/frFyList.frf")), &error));
    const ReportTemplateStore store(dir.filePath(QStringLiteral("user")), dir.filePath(QStringLiteral("Qr")));
    QVERIFY(!store.load(QStringLiteral("frKhList.frf"), &error));
    // The message quotes the name as asked for and says nothing about which folders were searched.
    QCOMPARE(error, QStringLiteral("报表模板文件“frKhList.frf”不存在。"));
    // find signals a missing template with an empty string.
    QVERIFY(store.find(QStringLiteral("frKhList.frf")).isEmpty());
}

void TestReportTemplates::shippedTemplatesLoad()
{
    // QUELLON_SOURCE_DIR is a string literal, so plain literal concatenation builds the folder
    // path at compile time.
    const QDir shipped(QStringLiteral(QUELLON_SOURCE_DIR "/resources/Qr"));
    const QStringList names = shipped.entryList({QStringLiteral("*.frf")}, QDir::Files);
    // The count is fixed at 15, so adding or removing a shipped template must update this number.
    QCOMPARE(names.size(), 15);
    for (const QString &name : names) {
        QString error;
        const auto t = ReportTemplateFile::load(shipped.filePath(name), &error);
        QVERIFY2(t, qPrintable(error));
        QVERIFY2(!t->title.isEmpty(), qPrintable(name));
        // Saved again, a shipped template reads back the same.
        const auto again = ReportTemplateFile::fromJson(ReportTemplateFile::toJson(*t), name, &error);
        QVERIFY2(again && *again == *t, qPrintable(name));
    }
}

// A template one workstation saves is the one the next prints with: on a
// server it is in the database (with its version and who saved it last),
// for a file in the folder beside the file.
void TestReportTemplates::officeTemplatesAreShared()
{
    QuellonTest::FixtureDatabase db;
    QVERIFY(db.isValid());
    // A second connection to the same database stands for another workstation; each store below
    // gets its own user name.
    Database other;
    QVERIFY(db.openAnother(other));
    const ReportTemplateStore mine = ReportTemplateStore::forDatabase(db.dm(), QStringLiteral("张三"));
    const ReportTemplateStore theirs = ReportTemplateStore::forDatabase(other, QStringLiteral("李四"));
    const QString name = QStringLiteral("frOfficeOnly.frf");
    // Before the first save, the other workstation must not see the template at all.
    QVERIFY(!theirs.exists(name));

    ReportTemplate report = everything();
    report.title = QStringLiteral("第一版");
    QString error, place;
    // place receives a description of where the template was written, in text meant for the user.
    QVERIFY2(mine.save(report, name, &error, &place), qPrintable(error));
    if (db.onServer()) {
        QVERIFY2(place.contains(QStringLiteral("数据库服务器")), qPrintable(place));
    } else {
        // For a file database, the shared copy goes into a Qr folder next to the database file,
        // and place shows that path with native separators.
        const QString beside = QFileInfo(db.file()).absoluteDir().filePath(QStringLiteral("Qr/") + name);
        QVERIFY2(QFileInfo::exists(beside), qPrintable(beside));
        QVERIFY2(place.contains(QDir::toNativeSeparators(beside)), qPrintable(place));
    }
    // The other store finds the template through its own connection, and the lookup ignores letter
    // case here too.
    std::optional<ReportTemplate> seen = theirs.load(QStringLiteral("FROFFICEONLY.FRF"), &error);
    QVERIFY2(seen, qPrintable(error));
    QCOMPARE(seen->title, QStringLiteral("第一版"));

    report.title = QStringLiteral("第二版");
    // The second store now overwrites the template, and the first must read that new version back.
    QVERIFY2(theirs.save(report, name, &error), qPrintable(error));
    seen = mine.load(name, &error);
    QVERIFY2(seen, qPrintable(error));
    QCOMPARE(seen->title, QStringLiteral("第二版"));
    if (db.onServer()) {
        // On a server, the expected text is version 2 and the name the second store was made with,
        // so the second save raised the version and recorded who saved it last.
        QCOMPARE(QuellonTest::joinedRows(db.dm(), QStringLiteral("select F_version || '/' || F_empName from ")
                                                      + Table::ReportTemplate),
                 QStringLiteral("2/李四"));
    }
}

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file, not in
// a header.
QUELLON_TEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
