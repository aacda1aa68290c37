/*
 * Drives the picture strip, its actions and the picture viewer against a fixture database,
 * checking what reaches the picture table, what the strip shows and which messages are raised.
 * init gives each test a fresh message recorder, database and temporary folder, and cleanup closes
 * any modal dialog still open before releasing them in reverse order. Pictures are seeded through
 * store, which writes generated bitmap bytes to a temporary file and adds them for House unless
 * another link number is given. Modal dialogs are answered by WhenModal callbacks, and file
 * dialogs by a FileAnswers object that lives for the scope needing it.
 */
#include "PictureActions.h"
#include "PictureFileDialog.h"
#include "PictureStore.h"
#include "PictureStrip.h"
#include "PictureViewer.h"
#include "TestSupport.h"
#include "ValueInputDialog.h"
#include "WhenModal.h"
#include "TestMain.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Quellon;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;
using QuellonTest::WhenModal;

namespace {

// Link number most pictures are stored under; House + 1 is a second house whose pictures must stay
// out of House's strip.
const qint64 House = 12;

// Returns the bytes of a solid-colour BMP built in memory, so a test can store them and later
// compare them with what is read back.
QByteArray bitmap(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return data;
}

// Returns the written file's path, or an empty string when the file cannot be opened or a short
// write occurs; store then passes that empty path on and its add fails.
QString writeFile(const QString &folder, const QString &name, const QByteArray &data)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

// Answers every file dialog with the next path in the list (and the filter
// given with it) while alive.
class FileAnswers
{
public:
    // Each dialog's suggested name and save flag are recorded, then it is answered with
    // choices[asked]; past the end of the list, QList::value yields a default Choice. The chooser
    // captures this, so the object must not move while installed.
    explicit FileAnswers(QList<PictureFileDialog::Choice> choices)
    {
        m_previous = PictureFileDialog::setChooser([this, choices](QWidget *, bool save, const QString &suggested,
                                                                   const QStringList &) {
            suggestions << suggested;
            saves << save;
            return choices.value(asked++);
        });
    }
    // Restores the previous chooser, so nested FileAnswers unwind in reverse order.
    ~FileAnswers() { PictureFileDialog::setChooser(m_previous); }
    // Number of dialogs answered; a test reads it to prove no file dialog was opened.
    int asked = 0;
    QStringList suggestions;
    QList<bool> saves;

private:
    PictureFileDialog::Chooser m_previous;
};

// QVERIFY2 returns only from this helper when no action has that object name; the failure is
// recorded, but the caller keeps running.
void trigger(QWidget *window, const char *action)
{
    QAction *a = window->findChild<QAction *>(action);
    QVERIFY2(a, action);
    a->trigger();
}

// Select-all plus Backspace empties the field first. The text then goes in as a single Key_unknown
// event, so characters without a key of their own can be typed.
void answerName(ValueInputDialog *dialog, const QString &text)
{
    auto *edit = dialog->findChild<QLineEdit *>("valueEdit");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
    QTest::mouseClick(dialog->findChild<QPushButton *>("okButton"), Qt::LeftButton);
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stripShowsTilesWithNames();
    void actionsWorkOnTheSelectedRowPastABrokenOne();
    void addAsksTheNameAndStores();
    void addWithoutLinkNumberOnlyTells();
    void renameTakesOneReturnAndFitsTheColumn();
    void clearThenSaveAsksTheDeleteQuestion_data();
    void clearThenSaveAsksTheDeleteQuestion();
    void replacingWithFileOfSameNameStoresItsBytes();
    void viewerZoomsInSteps();
    void viewerExportsTheChosenFormat();

private:
    qint64 store(const QString &name, const QByteArray &data, qint64 house = House);

    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<FixtureDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPictures::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_db = std::make_unique<FixtureDatabase>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_db->isValid());
}

// Closing leftover modal dialogs first keeps one left open by a failed test from blocking the next
// test.
void TestPictures::cleanup()
{
    WhenModal<QDialog>::closeModalDialogs();
    m_dir.reset();
    m_db.reset();
    m_messages.reset();
}

// The caption is the one the store proposes for the file name. Returns the new id, or 0 on any
// failure, which callers turn into a failed QVERIFY.
qint64 TestPictures::store(const QString &name, const QByteArray &data, qint64 house)
{
    PictureStore pictures(m_db->dm());
    const PictureStore::Result r =
        pictures.addFromFile(house, writeFile(m_dir->path(), name, data), PictureStore::proposedCaption(name));
    return r.ok() ? r.id : 0;
}

void TestPictures::stripShowsTilesWithNames()
{
    QVERIFY(store("客厅.bmp", bitmap(200, 100, Qt::red)));
    QVERIFY(store("厨房.bmp", bitmap(30, 60, Qt::blue)));
    QVERIFY(store("别家.bmp", bitmap(30, 60, Qt::blue), House + 1));

    PictureStrip strip(m_db->dm());
    strip.show();
    strip.setHouse(House);
    // Only House's two pictures are listed, in stored order, captioned with the file name minus
    // its extension.
    QCOMPARE(strip.count(), 2);
    QCOMPARE(strip.item(0)->text(), QStringLiteral("客厅"));
    QCOMPARE(strip.item(1)->text(), QStringLiteral("厨房"));
    // A 200x100 picture drawn into an 80x80 tile: the probe at y 30 lies inside the picture and
    // the one at y 20 above it, so the tile keeps the aspect ratio rather than stretching to fill
    // the square.
    const QImage tile = strip.item(0)->icon().pixmap(80, 80).toImage();
    QCOMPARE(tile.size(), QSize(80, 80));
    // The wide red picture sits 16 pixels into its box from the top.
    QCOMPARE(tile.pixelColor(40, 30), QColor(Qt::red));
    QVERIFY(tile.pixelColor(40, 20) != QColor(Qt::red));
    QCOMPARE(strip.currentPictureId(), 0);
    QCOMPARE(m_messages->count(), 0);

    strip.setHouse(House + 1);
    QCOMPARE(strip.count(), 1);
    strip.setHouse(0);
    QCOMPARE(strip.count(), 0);
}

void TestPictures::actionsWorkOnTheSelectedRowPastABrokenOne()
{
    // Data no decoder takes, stored by something else before the others.
    QVERIFY(m_db->dm().execute(SqlFragment("insert into t_imageREC(F_mainID, F_Caption, F_FileExt, F_SETimage) "
                                           "values(?, ?, ?, ?)",
                                           {House, "坏图", ".jpg", QByteArray("garbage")})));
    // The raw insert came first, so the undecodable record is row 0 and these two are rows 1 and
    // 2.
    const qint64 first = store("卧室.bmp", bitmap(20, 20, Qt::green));
    const qint64 second = store("阳台.bmp", bitmap(20, 20, Qt::yellow));

    PictureStrip strip(m_db->dm());
    PictureActions actions(&strip);
    strip.show();
    strip.setHouse(House);
    QCOMPARE(strip.count(), 3);
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->lastKind(), int(MessageKind::Error));
    QCOMPARE(m_messages->lastText(), QStringLiteral("读取文件：坏图.jpg时发生错误！\n"
                                                    "该文件不是标准格式的文件，或者该文件已经被损坏！"));
    // Passing over the house again says nothing more and decodes nothing.
    strip.setHouse(House + 1);
    strip.setHouse(House);
    QCOMPARE(m_messages->count(), 1);

    // Rename works on row 2 even though row 0 failed to decode.
    strip.selectRow(2);
    QCOMPARE(strip.currentPictureId(), second);
    QStringList prompts;
    {
        WhenModal<ValueInputDialog> answer([&](ValueInputDialog *dialog) {
            prompts << dialog->windowTitle() << dialog->findChild<QLabel *>("promptLabel")->text()
                    << dialog->findChild<QLineEdit *>("valueEdit")->text();
            answerName(dialog, "露台");
        });
        QVERIFY(actions.renameCurrent(&strip));
        QCOMPARE(answer.seen, 1);
    }
    // Title with its trailing space, prompt, and the current caption prefilled as the value.
    QCOMPARE(prompts, QStringList({"提示 ", "请输入图片的名称：", "阳台"}));
    QCOMPARE(m_db->dm().queryText(SqlFragment("select F_Caption from t_imageREC where F_ID = ?", {second})),
             QStringLiteral("露台"));
    QCOMPARE(strip.item(2)->text(), QStringLiteral("露台"));
    QCOMPARE(strip.currentPictureId(), second);

    // Row 1 holds first. answerNext must be queued before the call, because the confirmation is
    // asked inside deleteCurrent.
    strip.selectRow(1);
    m_messages->answerNext(AnswerYes);
    QVERIFY(actions.deleteCurrent(&strip));
    QCOMPARE(m_messages->lastText(), QStringLiteral("真的要删除当前图片 “卧室”吗？"));
    QCOMPARE(m_db->dm().queryInt(SqlFragment("select count(*) from t_imageREC where F_ID = ?", {first})), 0);
    QCOMPARE(m_db->dm().queryInt("select count(*) from t_imageREC"), 2);
    QCOMPARE(strip.count(), 2);

    // Deleted by another workstation meanwhile: the failure is told.
    strip.selectRow(1);
    // Row 1 now holds second; its record is removed behind the strip before the delete.
    QVERIFY(m_db->dm().execute(SqlFragment("delete from t_imageREC where F_ID = ?", {second})));
    m_messages->answerNext(AnswerYes);
    QVERIFY(!actions.deleteCurrent(&strip));
    QCOMPARE(m_messages->lastText(), QStringLiteral("删除操作失败，请检查数据连接... \n该图片已被其他用户删除。"));
    // The failed delete still reloads the strip, leaving only the undecodable record.
    QCOMPARE(strip.count(), 1);
}

void TestPictures::renameTakesOneReturnAndFitsTheColumn()
{
    const qint64 id = store("a.bmp", bitmap(30, 20, Qt::red));
    PictureStrip strip(m_db->dm());
    PictureActions actions(&strip);
    strip.show();
    strip.setHouse(House);
    strip.selectPicture(id);
    // The edit's length limit equals the caption column width, so a longer paste is cut to fit
    // while it is being entered.
    WhenModal<ValueInputDialog> answer([&](ValueInputDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>("valueEdit");
        QCOMPARE(edit->maxLength(), PictureStore::CaptionWidth);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Pasted over the whole width: the name stops at its column.
        edit->insert(QString(10000, QChar(0x5385)));
        QCOMPARE(edit->text().size(), PictureStore::CaptionWidth);
        edit->selectAll();
        // The selection is replaced by the typed name, and one Return must accept and hide the
        // dialog.
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QStringLiteral("主卧"), Qt::NoModifier);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    QVERIFY(actions.renameCurrent(&strip));
    QCOMPARE(answer.seen, 1);
    QCOMPARE(m_db->dm().queryText("select F_Caption from t_imageREC"), QStringLiteral("主卧"));
}

void TestPictures::addAsksTheNameAndStores()
{
    QImage png(40, 20, QImage::Format_ARGB32);
    png.fill(Qt::darkCyan);
    // From the file name photo.1.png, the proposed caption checked below is photo, the part before
    // the first dot.
    const QString path = m_dir->filePath("photo.1.png");
    QVERIFY(png.save(path));
    const QString text = writeFile(m_dir->path(), "notes.jpg", "不是图片");

    PictureStrip strip(m_db->dm());
    PictureActions actions(&strip);
    strip.show();
    {
        FileAnswers files({{path, {}}});
        QString proposed;
        WhenModal<ValueInputDialog> answer([&](ValueInputDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>("valueEdit");
            proposed = edit->text();
            // An empty name is refused in the dialog.
            edit->clear();
            QTest::mouseClick(dialog->findChild<QPushButton *>("okButton"), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_messages->lastText(), QStringLiteral("当前输入不能为空！"));
            answerName(dialog, "外观");
        });
        QVERIFY(actions.addFromFile(&strip, House));
        QCOMPARE(proposed, QStringLiteral("photo"));
    }
    // The two columns come back joined with a bar. The stored extension is .jpg even though the
    // source file was a PNG.
    QCOMPARE(QuellonTest::rowText(m_db->dm(), "select F_Caption, F_FileExt from t_imageREC"), QStringLiteral("外观|.jpg"));
    QCOMPARE(strip.count(), 1);
    QCOMPARE(strip.item(0)->text(), QStringLiteral("外观"));
    QVERIFY(strip.currentPictureId() > 0);

    // A file that is not a picture is reported before any name is asked.
    {
        FileAnswers files({{text, {}}});
        // A name dialog, if one opened, is rejected so the test cannot hang, and seen would count
        // it.
        WhenModal<ValueInputDialog> noDialog([](ValueInputDialog *dialog) { dialog->reject(); });
        QVERIFY(!actions.addFromFile(&strip, House));
        QCOMPARE(noDialog.seen, 0);
    }
    QCOMPARE(m_messages->lastText(), QStringLiteral("读取文件：notes.jpg时发生错误！\n"
                                                    "该文件不是标准格式的文件，或者该文件已经被损坏！"));
    QCOMPARE(m_db->dm().queryInt("select count(*) from t_imageREC"), 1);
}

void TestPictures::addWithoutLinkNumberOnlyTells()
{
    PictureStrip strip(m_db->dm());
    PictureActions actions(&strip);
    // A file answer is ready, yet asked stays 0: with no strip and link number 0, the add stops at
    // the missing-link message before any file dialog opens.
    FileAnswers files({{writeFile(m_dir->path(), "a.bmp", bitmap(4, 4, Qt::red)), {}}});
    QVERIFY(!actions.addFromFile(nullptr, 0));
    QCOMPARE(files.asked, 0);
    QCOMPARE(m_messages->lastText(), PictureStore::missingLinkMessage());
    QCOMPARE(m_db->dm().queryInt("select count(*) from t_imageREC"), 0);
}

// Each row gives the answer to the delete question and how many records and strip rows remain
// afterwards.
void TestPictures::clearThenSaveAsksTheDeleteQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("yes deletes") << int(AnswerYes) << 0;
    QTest::newRow("no keeps the picture") << int(AnswerNo) << 1;
}

void TestPictures::clearThenSaveAsksTheDeleteQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, left);
    const QByteArray original = bitmap(30, 30, Qt::magenta);
    const qint64 id = store("门厅.bmp", original);

    PictureStrip strip(m_db->dm());
    PictureActions actions(&strip);
    strip.show();
    strip.setHouse(House);
    strip.selectRow(0);
    // Queued before the viewer opens, since the question comes from the save inside the modal
    // viewer.
    m_messages->answerNext(answer);
    // Saving a cleared picture turns into the delete question for its record.
    WhenModal<PictureViewer> viewer([](PictureViewer *window) {
        QCOMPARE(window->currentName(), QStringLiteral("门厅.bmp"));
        trigger(window, "clearAction");
        QVERIFY(window->picture().isNull());
        trigger(window, "saveAction");
    });
    // A double-click opens the viewer too.
    emit strip.activated(id);
    QCOMPARE(viewer.seen, 1);
    QCOMPARE(m_messages->lastText(), QStringLiteral("真的要删除当前图片 “门厅”吗？"));
    QCOMPARE(m_db->dm().queryInt("select count(*) from t_imageREC"), left);
    QCOMPARE(strip.count(), left);
    // With No, the record keeps its original bytes, caption and extension.
    if (left) {
        PictureStore pictures(m_db->dm());
        QByteArray data;
        QVERIFY(pictures.readData(id, data));
        QCOMPARE(data, original);
        QCOMPARE(m_db->dm().queryText("select F_Caption || F_FileExt from t_imageREC"), QStringLiteral("门厅.bmp"));
    }
}

void TestPictures::replacingWithFileOfSameNameStoresItsBytes()
{
    const qint64 id = store("same.bmp", bitmap(30, 30, Qt::red));
    // A second folder lets the new file share the stored picture's file name.
    QTemporaryDir elsewhere;
    const QByteArray newer = bitmap(50, 10, Qt::blue);
    const QString path = writeFile(elsewhere.path(), "same.bmp", newer);

    PictureStrip strip(m_db->dm());
    PictureActions actions(&strip);
    strip.show();
    strip.setHouse(House);
    const QImage before = strip.item(0)->icon().pixmap(80, 80).toImage();
    strip.selectRow(0);
    FileAnswers files({{path, {}}});
    QString shownName;
    WhenModal<PictureViewer> viewer([&](PictureViewer *window) {
        trigger(window, "loadAction");
        shownName = window->findChild<QLabel *>("nameLabel")->text();
        QCOMPARE(window->picture().size(), QSize(50, 10));
        trigger(window, "saveAction");
    });
    QVERIFY(actions.openViewer(&strip));
    QCOMPARE(viewer.seen, 1);
    QCOMPARE(shownName, path);
    PictureStore pictures(m_db->dm());
    QByteArray data;
    QVERIFY(pictures.readData(id, data));
    QCOMPARE(data, newer);
    // The tile shows the new picture, not the one kept from before.
    QVERIFY(strip.item(0)->icon().pixmap(80, 80).toImage() != before);
    QCOMPARE(strip.currentPictureId(), id);

    // Opened, zoomed and closed with "保存": nothing is written.
    WhenModal<PictureViewer> again([&](PictureViewer *window) {
        trigger(window, "zoomInAction");
        trigger(window, "saveAction");
    });
    // openViewer returns false when the viewer wrote nothing; a zoom alone is no change to save.
    QVERIFY(!actions.openViewer(&strip));
    QCOMPARE(again.seen, 1);
    QVERIFY(pictures.readData(id, data));
    QCOMPARE(data, newer);
}

void TestPictures::viewerZoomsInSteps()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    PictureViewer viewer(image, "客厅.jpg");
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    auto *zoomIn = viewer.findChild<QAction *>("zoomInAction");
    auto *zoomOut = viewer.findChild<QAction *>("zoomOutAction");
    auto *zoom = viewer.findChild<QLabel *>("zoomLabel");
    QCOMPARE(viewer.findChild<QLabel *>("sizeLabel")->text(), QStringLiteral("200x100"));
    QCOMPARE(zoom->text(), QStringLiteral("100%"));
    // Ten steps in run past the top at step 15, which is 1000%. Zoom-in is then disabled, and the
    // canvas is 200x100 times 10.
    for (int i = 0; i < 10; ++i)
        zoomIn->trigger();
    QCOMPARE(viewer.zoomStep(), 15);
    QCOMPARE(zoom->text(), QStringLiteral("1000%"));
    QVERIFY(!zoomIn->isEnabled());
    QCOMPARE(viewer.findChild<QWidget *>("pictureCanvas")->size(), QSize(2000, 1000));
    zoomOut->trigger();
    QVERIFY(zoomIn->isEnabled());
    QTest::keyClick(&viewer, Qt::Key_Space);
    QCOMPARE(zoom->text(), QStringLiteral("100%"));
    // Ten steps out stop at step 1, which is 5%. That gives a 10x5 canvas (200 and 100 times 0.05)
    // and disables zoom-out.
    for (int i = 0; i < 10; ++i)
        zoomOut->trigger();
    QCOMPARE(viewer.zoomStep(), 1);
    QCOMPARE(zoom->text(), QStringLiteral("5%"));
    QVERIFY(!zoomOut->isEnabled());
    QCOMPARE(viewer.findChild<QWidget *>("pictureCanvas")->size(), QSize(10, 5));

    // Entering full screen moves the zoom from step 1 to step 9 rather than keeping it. Escape
    // then leaves full screen without closing the viewer.
    viewer.findChild<QAction *>("fullScreenAction")->trigger();
    QVERIFY(viewer.isInFullScreen());
    QCOMPARE(viewer.zoomStep(), 9);
    QTest::keyClick(&viewer, Qt::Key_Escape);
    QVERIFY(!viewer.isInFullScreen());
    QVERIFY(viewer.isVisible());
}

void TestPictures::viewerExportsTheChosenFormat()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::gray);
    PictureViewer viewer(image, "客厅.jpg");
    const QStringList filters = PictureFileDialog::saveFilters();
    // The first answer names out.jpg but picks filters[1], and the file is written as out.bmp. The
    // second gives no extension with filters[0] and gets .jpg. The chosen filter sets both format
    // and suffix.
    FileAnswers files({{m_dir->filePath("out.jpg"), filters.at(1)}, {m_dir->filePath("out2"), filters.at(0)}});
    trigger(&viewer, "exportAction");
    trigger(&viewer, "exportAction");
    QCOMPARE(files.suggestions, QStringList({"客厅", "客厅"}));
    QFile bmp(m_dir->filePath("out.bmp"));
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    // The leading bytes are the BMP and JPEG file signatures, so these checks prove the encoding,
    // not only the name.
    QVERIFY(bmp.readAll().startsWith("BM"));
    QFile jpeg(m_dir->filePath("out2.jpg"));
    QVERIFY(jpeg.open(QIODevice::ReadOnly));
    QVERIFY(jpeg.readAll().startsWith("\xFF\xD8\xFF"));
    QCOMPARE(m_messages->count(), 0);
}

QUELLON_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
