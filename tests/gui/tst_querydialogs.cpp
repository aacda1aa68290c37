/*
 * Drives the house and client query dialogs with keys and clicks as a user would, then runs each
 * returned condition through the same kind of select the list page uses and compares the record
 * codes found. init seeds four houses, three clients and three salesperson names. Some area and
 * category paths share a prefix with a picked path without lying under it, and one house code is
 * quote-laden text. listed combines the flag filter, the dialog's condition and the session's
 * scope filter, so scope rules and query fields are checked together. cleanup fails any test that
 * leaves a recorded message behind.
 */
#include "ClientQueryDialog.h"
#include "CodeTreeWindow.h"
#include "Database.h"
#include "HouseQueryDialog.h"
#include "ImeRule.h"
#include "OptionalDateEdit.h"
#include "PickFromList.h"
#include "TestSupport.h"
#include "TypeText.h"
#include "TreePath.h"
#include "WhenModal.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Quellon;
using QuellonTest::typeText;
using QuellonTest::FixtureDatabase;
using QuellonTest::MessageRecorder;

namespace {
// House 4's code: text with quotes and an or-clause. Typed into the code field, it must be matched
// as a literal value and never widen the statement.
const QString Injection = QStringLiteral("' or 1=1 or F_code like '");

// Scope defaults to all records. The input-method name set here is what the client dialog's name
// field is expected to report.
LoginSession sessionOf(const QString &name, int scope = LoginSession::AllRecords, const QStringList &listed = {})
{
    LoginSession s;
    s.operatorName = name;
    s.scope = scope;
    s.salespersons = listed;
    s.imeName = QStringLiteral("拼音");
    return s;
}

// Null when the column has no widget or the widget is of another type; callers use the result
// unchecked.
template<typename T>
T *field(const RecordQueryDialog &dialog, const char *column)
{
    return qobject_cast<T *>(dialog.fieldWidget(QString::fromLatin1(column)));
}

// Chooses an entry of a drop-down as a click in its list does.
void pick(QComboBox *combo, const QString &entry)
{
    // Focus comes first, as with a real click, because some drop-downs fill their entries when
    // they take the focus.
    combo->setFocus();
    const int index = combo->findText(entry);
    // QVERIFY2 returns only from this helper, naming the missing entry.
    QVERIFY2(index >= 0, qPrintable(entry));
    combo->setCurrentIndex(index);
}

void tick(QCheckBox *box)
{
    // Space on the focused box toggles it the way a user does, so the dialog sees a real tick.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}
} // namespace

// The query windows driven as an agent uses them; what they return is run as
// the list page runs it.
class TestQueryDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void houseFieldsFromTheKeyboard();
    void maskedOperatorCannotSearchContactData();
    void pickFromTheListSticks_data();
    void pickFromTheListSticks();
    void regionPickerAndEntryDates();
    void treePathFieldShowsTheWholePath_data();
    void treePathFieldShowsTheWholePath();
    void cancelKeepsThePreviousQuery();
    void scopeFixesOrLimitsTheSalesperson();
    void clientSexAndCategory();

private:
    QStringList listed(const QString &table, const SqlFragment &condition, const LoginSession &session);

    std::unique_ptr<FixtureDatabase> m_db;
    std::unique_ptr<MessageRecorder> m_messages;
};

// The seed data sets a sibling beside a picked path. House 3's area 西湖区 begins with the same
// characters as 西湖, and client 3's 求购房 with 求购, so tree filters must stop at a path separator.
// Edit dates 05-01, 05-31, 06-01 and 05-15 fall on both sides of the ranges used below.
void TestQueryDialogs::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_db = std::make_unique<FixtureDatabase>();
    QVERIFY(m_db->isValid());
    Database &db = m_db->dm();
    const QString insertHouse = QStringLiteral("insert into House(F_mainID,F_code,F_name,F_area,F_FWtype,F_FYaddress,F_EmpName,"
                                               "F_editDate,F_flag) values(?,?,?,?,?,?,?,?,0)");
    // Houses 1 and 3 belong to 张三, and 2 and 4 to 李四; house 4 has Injection as its code and an
    // empty area.
    const QList<QVariantList> houses = {
        {1, "00000001", "阳光花园", "\\\\杭州\\西湖", "住宅", "O'Brien路1号", "张三", "2024-05-01"},
        {2, "00000002", "阳光小区", "\\\\杭州\\西湖\\北山", "商铺", "湖滨路", "李四", "2024-05-31"},
        {3, "00000003", "新阳光", "\\\\杭州\\西湖区", "住宅", "100%路", "张三", "2024-06-01"},
        {4, Injection, "阳光", "", "住宅", "", "李四", "2024-05-15"},
    };
    for (const QVariantList &house : houses)
        QVERIFY(db.execute(SqlFragment(insertHouse, house)));
    const QString insertClient = QStringLiteral(
        "insert into Client(F_mainID,F_code,F_cltName,F_sex,F_cltType,F_empName,F_editDate,F_flag) values(?,?,?,?,?,?,?,0)");
    const QList<QVariantList> clients = {
        {1, "K0000001", "王小明", "男", "\\\\个人\\求购", "张三", "2024-05-01"},
        {2, "K0000002", "王芳", "女", "\\\\个人\\求购\\首套", "李四", "2024-05-02"},
        {3, "K0000003", "王丽", "女", "\\\\个人\\求购房", "张三", "2024-05-03"},
    };
    for (const QVariantList &client : clients)
        QVERIFY(db.execute(SqlFragment(insertClient, client)));
    // The salesperson code list is replaced, so drop-downs offer exactly these three names.
    QVERIFY(db.execute(QStringLiteral("delete from t_code where F_type = 'empname'")));
    QVERIFY(db.execute(QStringLiteral("insert into t_code (F_type, F_name) values ('empname', '张三'), ('empname', '李四'), "
                                      "('empname', '王五')")));
}

void TestQueryDialogs::cleanup()
{
    QuellonTest::WhenModal<QDialog>::closeModalDialogs();
    // Every test must end with no recorded message; a test that expects one clears the recorder
    // itself.
    QCOMPARE(m_messages->count(), 0);
    m_db.reset();
    m_messages.reset();
}

// Keeps undeleted rows, applies the dialog's condition and then the session's scope filter, in
// record order. A statement that fails to open returns the single entry failed, so a broken
// condition cannot pass for an empty result.
QStringList TestQueryDialogs::listed(const QString &table, const SqlFragment &condition, const LoginSession &session)
{
    const SqlFragment statement = SqlFragment(QStringLiteral("select F_code from ") + table)
                                  + SqlFragment::where(SqlFragment(QStringLiteral("F_flag=0")) && condition
                                                       && session.scopeFilter())
                                  + SqlFragment(QStringLiteral(" order by F_mainID"));
    QStringList codes;
    QSqlQuery q;
    if (!m_db->dm().openQuery(statement, q))
        return {QStringLiteral("failed")};
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

void TestQueryDialogs::houseFieldsFromTheKeyboard()
{
    const LoginSession session = sessionOf(QStringLiteral("admin"));
    HouseQueryDialog dialog(m_db->dm(), session);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("房源查询对话框"));
    auto *code = field<QLineEdit>(dialog, "F_code");
    // The code field holds the focus when the dialog opens.
    QCOMPARE(QApplication::focusWidget(), code);

    // Enter walks the fields in their order: 编号, 居住圈, 房屋类型.
    QTest::keyClick(code, Qt::Key_Return);
    auto *name = field<QLineEdit>(dialog, "F_name");
    QCOMPARE(QApplication::focusWidget(), name);
    typeText(name, QStringLiteral("阳光"));
    QTest::keyClick(name, Qt::Key_Return);
    auto *type = field<QComboBox>(dialog, "F_FWtype");
    QCOMPARE(QApplication::focusWidget(), type);
    // Filled from the code list when it took the focus.
    QVERIFY(type->findText(QStringLiteral("住宅")) >= 0);
    pick(type, QStringLiteral("住宅"));
    auto *address = field<QLineEdit>(dialog, "F_FYaddress");
    address->setFocus();
    typeText(address, QStringLiteral("O'Brien"));

    // Names are matched from their start, so 阳光 takes houses 1, 2 and 4. Type 住宅 narrows that to 1
    // and 4, and the address with its quote leaves house 1.
    QTest::mouseClick(dialog.queryButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.query().isFilled());
    QCOMPARE(listed(QStringLiteral("House"), dialog.query().condition(), session), QStringList{"00000001"});

    // A percent sign is typed text like any other, and "清空" empties every field.
    address->clear();
    typeText(address, QStringLiteral("100%"));
    type->setEditText(QString());
    name->clear();
    // query() follows the edited fields without another click. With type and name emptied, only
    // the address 100% limits the houses.
    QCOMPARE(listed(QStringLiteral("House"), dialog.query().condition(), session), QStringList{"00000003"});
    QTest::mouseClick(dialog.clearButton(), Qt::LeftButton);
    QVERIFY(!dialog.query().isFilled());
    QVERIFY(address->text().isEmpty());
}

// A masked operator searching an address would learn which of the other
// salespersons' houses lie there: the query is refused, the field named.
void TestQueryDialogs::maskedOperatorCannotSearchContactData()
{
    LoginSession session = sessionOf(QStringLiteral("张三"));
    session.masked = true;
    HouseQueryDialog dialog(m_db->dm(), session);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *address = field<QLineEdit>(dialog, "F_FYaddress");
    address->setFocus();
    typeText(address, QStringLiteral("湖滨"));
    auto *name = field<QLineEdit>(dialog, "F_name");
    name->setFocus();
    QTest::mouseClick(dialog.queryButton(), Qt::LeftButton);
    // The refused query leaves the dialog open and sends the focus back to the hidden field.
    QVERIFY(dialog.isVisible());
    QCOMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->lastText(), QStringLiteral("“房源地址”中的内容对您是隐藏的，不能按它查询，请清空该项后再查询。"));
    QCOMPARE(QApplication::focusWidget(), address);
    // Cleared so that cleanup's no-message check applies only to what follows.
    m_messages->clear();

    // Without it, the rest of the query goes.
    address->clear();
    typeText(name, QStringLiteral("阳光"));
    QTest::mouseClick(dialog.queryButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestQueryDialogs::pickFromTheListSticks_data()
{
    QTest::addColumn<bool>("withKeys");
    QTest::newRow("by mouse") << false;
    QTest::newRow("by keys") << true;
}

void TestQueryDialogs::pickFromTheListSticks()
{
    QFETCH(bool, withKeys);
    const LoginSession session = sessionOf(QStringLiteral("admin"));
    HouseQueryDialog dialog(m_db->dm(), session);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *type = field<QComboBox>(dialog, "F_FWtype");
    auto *name = field<QLineEdit>(dialog, "F_name");
    auto *salesperson = field<QComboBox>(dialog, "F_EmpName");
    // The data row decides whether the entry is chosen by mouse or by keys.
    QVERIFY(QuellonTest::pickFromList(type, QStringLiteral("商铺"), withKeys));
    QCOMPARE(type->currentText(), QStringLiteral("商铺"));
    // The house window's salesperson refills on focus as well.
    name->setFocus();
    QVERIFY(QuellonTest::pickFromList(salesperson, QStringLiteral("李四"), withKeys));
    QCOMPARE(salesperson->currentText(), QStringLiteral("李四"));
    // Moving the focus again must not undo the chosen type when the other drop-down refills.
    name->setFocus();
    QCOMPARE(type->currentText(), QStringLiteral("商铺"));
    QTest::mouseClick(dialog.queryButton(), Qt::LeftButton);
    // Type 商铺 with salesperson 李四 matches house 2 only.
    QCOMPARE(listed(QStringLiteral("House"), dialog.query().condition(), session), QStringList{"00000002"});
}

void TestQueryDialogs::regionPickerAndEntryDates()
{
    Database &db = m_db->dm();
    const QString hangzhou = TreePath::childPath(TreePath::rootPath(), QStringLiteral("杭州"));
    const QString xihu = TreePath::childPath(hangzhou, QStringLiteral("西湖"));
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "001", QStringLiteral("杭州"), hangzhou));
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "001001", QStringLiteral("西湖"), xihu));
    QVERIFY(QuellonTest::storeTreeNode(db, "area", "001002", QStringLiteral("西湖区"), TreePath::childPath(hangzhou, QStringLiteral("西湖区"))));
    const LoginSession session = sessionOf(QStringLiteral("admin"));
    HouseQueryDialog dialog(db, session);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The tree window opens in area mode; marking 西湖 and confirming writes its full path into the
    // area field.
    QuellonTest::WhenModal<CodeTreeWindow> pickRegion([&](CodeTreeWindow *tree) {
        QCOMPARE(tree->mode(), CodeTreeWindow::SelectArea);
        tree->markPath(xihu);
        QTest::mouseClick(tree->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("F_areaPicker")), Qt::LeftButton);
    QCOMPARE(pickRegion.seen, 1);
    QCOMPARE(field<QLineEdit>(dialog, "F_area")->text(), xihu);
    // The region and below it, not 西湖区 beside it.
    QCOMPARE(listed(QStringLiteral("House"), dialog.query().condition(), session), (QStringList{"00000001", "00000002"}));

    // The range starts off: this month up to today, both ends ticked, greyed.
    OptionalDateEdit *from = dialog.fromDate();
    OptionalDateEdit *to = dialog.toDate();
    QVERIFY(!dialog.dateRangeBox()->isChecked());
    QVERIFY(from->checkBox()->isChecked() && to->checkBox()->isChecked());
    QVERIFY(!from->dateEdit()->isEnabled() && !to->dateEdit()->isEnabled());
    QCOMPARE(from->dateEdit()->date().day(), 1);
    tick(dialog.dateRangeBox());
    QVERIFY(from->dateEdit()->isEnabled() && to->dateEdit()->isEnabled());
    // Within 西湖, the range 05-02 to 05-31 keeps house 2 dated 05-31 and drops house 1 dated 05-01,
    // so both ends are inclusive.
    from->dateEdit()->setDate(QDate(2024, 5, 2));
    to->dateEdit()->setDate(QDate(2024, 5, 31));
    QCOMPARE(listed(QStringLiteral("House"), dialog.query().condition(), session), QStringList{"00000002"});
    // Only the upper end.
    tick(from->checkBox());
    // Without the start, house 1 comes back, since both dates are on or before 05-31.
    QCOMPARE(listed(QStringLiteral("House"), dialog.query().condition(), session), (QStringList{"00000001", "00000002"}));
    // The range off: the ends bound nothing, though still ticked.
    tick(dialog.dateRangeBox());
    QVERIFY(!to->dateEdit()->isEnabled());
    field<QLineEdit>(dialog, "F_area")->clear();
    // With the range off and the area cleared, no field limits the houses, and all four match.
    QCOMPARE(listed(QStringLiteral("House"), dialog.query().condition(), session).size(), 4);
}

void TestQueryDialogs::treePathFieldShowsTheWholePath_data()
{
    // The same width check runs on the house region field and the client category field.
    QTest::addColumn<bool>("houses");
    QTest::addColumn<QString>("column");
    QTest::newRow("region of a house") << true << "F_area";
    QTest::newRow("category of a client") << false << "F_cltType";
}

// A path four levels deep reads whole in the field, and any path in its tip.
void TestQueryDialogs::treePathFieldShowsTheWholePath()
{
    QFETCH(bool, houses);
    QFETCH(QString, column);
    const QString path = QStringLiteral("\\\\浙江省\\杭州市\\西湖区\\北山街道");
    const LoginSession session = sessionOf(QStringLiteral("admin"));
    // Both dialogs are held as RecordQueryDialog, so fieldWidget finds either column by its name.
    std::unique_ptr<RecordQueryDialog> dialog;
    if (houses)
        dialog = std::make_unique<HouseQueryDialog>(m_db->dm(), session);
    else
        dialog = std::make_unique<ClientQueryDialog>(m_db->dm(), session);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto *edit = qobject_cast<QLineEdit *>(dialog->fieldWidget(column));
    QVERIFY(edit);
    edit->setText(path);
    QCOMPARE(edit->toolTip(), path);
    edit->setCursorPosition(0);
    // The text area of the field, inside its frame, holds the whole path.
    QVERIFY2(edit->width() - 12 >= edit->fontMetrics().horizontalAdvance(path),
             qPrintable(QStringLiteral("%1 < %2").arg(edit->width()).arg(edit->fontMetrics().horizontalAdvance(path))));
}

void TestQueryDialogs::cancelKeepsThePreviousQuery()
{
    const LoginSession session = sessionOf(QStringLiteral("admin"));
    // Previous query: name 阳光 with the range on and only its start, 2024-05-01, ticked; the end
    // date is set but unticked, as the check below confirms.
    HouseQuery last(m_db->dm().dialect());
    last.values().name = QStringLiteral("阳光");
    last.values().entered = EntryDateRange{true, true, QDate(2024, 5, 1), false, QDate(2024, 5, 20)};
    HouseQueryDialog dialog(m_db->dm(), session);
    dialog.setQuery(last);
    QCOMPARE(field<QLineEdit>(dialog, "F_name")->text(), QStringLiteral("阳光"));
    QVERIFY(dialog.dateRangeBox()->isChecked() && !dialog.toDate()->checkBox()->isChecked());

    QuellonTest::WhenModal<HouseQueryDialog> typeAndClose([&](HouseQueryDialog *shown) {
        auto *name = field<QLineEdit>(*shown, "F_name");
        name->selectAll();
        typeText(name, QStringLiteral("新"));
        tick(shown->dateRangeBox());
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    // Escape rejects, and the query returns to what setQuery gave, even though the name and range
    // were edited.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(typeAndClose.seen, 1);
    QCOMPARE(dialog.query().values().name, QStringLiteral("阳光"));
    QCOMPARE(dialog.query().values().entered, last.values().entered);
    // 阳光 from the start with an open-ended 05-01 start takes houses 1, 2 and 4. House 3 fails on
    // the name, and house 2 at 05-31 stays because no upper bound applies.
    QCOMPARE(listed(QStringLiteral("House"), dialog.query().condition(), session), (QStringList{"00000001", "00000002", Injection}));

    // Ctrl+S queries, and what was accepted is what a later Cancel returns to.
    QuellonTest::WhenModal<HouseQueryDialog> typeAndQuery([&](HouseQueryDialog *shown) {
        auto *name = field<QLineEdit>(*shown, "F_name");
        name->setFocus();
        name->selectAll();
        typeText(name, QStringLiteral("新"));
        QTest::keyClick(shown, Qt::Key_S, Qt::ControlModifier);
    });
    // Ctrl+S accepts. The name 新 with the kept range then matches only 新阳光, house 3.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(listed(QStringLiteral("House"), dialog.query().condition(), session), QStringList{"00000003"});
    QuellonTest::WhenModal<HouseQueryDialog> close([&](HouseQueryDialog *shown) {
        field<QLineEdit>(*shown, "F_name")->clear();
        QTest::mouseClick(shown->closeButton(), Qt::LeftButton);
    });
    // The field was cleared before Close, yet the query keeps the accepted 新.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(dialog.query().values().name, QStringLiteral("新"));
}

void TestQueryDialogs::scopeFixesOrLimitsTheSalesperson()
{
    const LoginSession own = sessionOf(QStringLiteral("张三"), LoginSession::OwnRecords);
    HouseQueryDialog dialog(m_db->dm(), own);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *salesperson = field<QComboBox>(dialog, "F_EmpName");
    // Under own-records scope the salesperson is fixed to the operator and disabled.
    QCOMPARE(salesperson->currentText(), QStringLiteral("张三"));
    QVERIFY(!salesperson->isEnabled());
    auto *code = field<QLineEdit>(dialog, "F_code");
    typeText(code, Injection);
    QTest::mouseClick(dialog.queryButton(), Qt::LeftButton);
    // Not a word of it reaches the statement: no code holds the text among
    // his own houses, and the other salesperson's house with it stays out.
    QCOMPARE(listed(QStringLiteral("House"), dialog.query().condition(), own), QStringList{});
    code->clear();
    typeText(code, QStringLiteral("'"));
    // A lone quote also gives an empty list rather than failed, so the statement stays valid.
    QCOMPARE(listed(QStringLiteral("House"), dialog.query().condition(), own), QStringList{});

    const LoginSession listedScope = sessionOf(QStringLiteral("赵六"), LoginSession::ListedSalespersons,
                                               {QStringLiteral("李四"), QStringLiteral("王五")});
    ClientQueryDialog clients(m_db->dm(), listedScope);
    auto *clientSalesperson = field<QComboBox>(clients, "F_empName");
    // The drop-down stays enabled but offers only the listed salespersons.
    QVERIFY(clientSalesperson->isEnabled());
    QStringList offered;
    for (int i = 0; i < clientSalesperson->count(); ++i)
        offered << clientSalesperson->itemText(i);
    QCOMPARE(offered, (QStringList{"李四", "王五"}));
    pick(clientSalesperson, QStringLiteral("李四"));
    // Among clients, only K0000002 belongs to 李四.
    QCOMPARE(listed(QStringLiteral("Client"), clients.query().condition(), listedScope), QStringList{"K0000002"});
    // Nobody listed: nothing at all, whatever the window asks.
    const LoginSession nobody = sessionOf(QStringLiteral("赵六"), LoginSession::ListedSalespersons);
    QCOMPARE(listed(QStringLiteral("Client"), clients.query().condition(), nobody), QStringList{});
    // An empty ClientQuery adds no condition of its own, so the empty result comes from the scope
    // filter alone.
    QCOMPARE(listed(QStringLiteral("Client"), ClientQuery(m_db->dm().dialect()).condition(), nobody), QStringList{});
}

void TestQueryDialogs::clientSexAndCategory()
{
    Database &db = m_db->dm();
    // Only 个人 and its child 求购 are stored in the tree; 求购房 exists only as a client's category
    // text.
    const QString person = TreePath::childPath(TreePath::rootPath(), QStringLiteral("个人"));
    const QString buying = TreePath::childPath(person, QStringLiteral("求购"));
    QVERIFY(QuellonTest::storeTreeNode(db, "clttype", "001", QStringLiteral("个人"), person));
    QVERIFY(QuellonTest::storeTreeNode(db, "clttype", "001001", QStringLiteral("求购"), buying));
    const LoginSession session = sessionOf(QStringLiteral("admin"));
    ClientQueryDialog dialog(db, session);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("客户查询对话框"));
    // Names take the Chinese input method, codes and phones do not.
    QCOMPARE(ImeRule::mode(dialog.fieldWidget("F_cltName")), ImeRule::ImeChinese);
    QCOMPARE(ImeRule::name(dialog.fieldWidget("F_cltName")), QStringLiteral("拼音"));
    QCOMPARE(ImeRule::mode(dialog.fieldWidget("F_cltPhone")), ImeRule::ImeDontCare);

    auto *sex = field<QComboBox>(dialog, "F_sex");
    QCOMPARE(sex->count(), 2);
    pick(sex, QStringLiteral("女"));
    // The picker opens in client-type mode; marking 求购 and confirming fills the category field.
    QuellonTest::WhenModal<CodeTreeWindow> pickCategory([&](CodeTreeWindow *tree) {
        QCOMPARE(tree->mode(), CodeTreeWindow::SelectClientType);
        tree->markPath(buying);
        QTest::mouseClick(tree->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("F_cltTypePicker")), Qt::LeftButton);
    QCOMPARE(pickCategory.seen, 1);
    auto *name = field<QLineEdit>(dialog, "F_cltName");
    name->setFocus();
    typeText(name, QStringLiteral("王"));
    // Return sent to the query button accepts the dialog as a click would; sex 女 has already
    // excluded client 1.
    QTest::keyClick(dialog.queryButton(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // 王丽's category only begins like the chosen one.
    QCOMPARE(listed(QStringLiteral("Client"), dialog.query().condition(), session), QStringList{"K0000002"});
}

QUELLON_TEST_MAIN(TestQueryDialogs)
#include "tst_querydialogs.moc"
