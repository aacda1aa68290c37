/*
 * Edits the office's custom settings: the captions of the custom house fields, the decimal places
 * for money and the default Chinese input method. Two buttons renumber house or client codes.
 * Every control starts from the login session's current values. store() merges the edits into a
 * copy of the session's settings and saves them. Only then does it update the session and, when a
 * config is given, the saved input method name. renumber() acts only for administrators and asks
 * for confirmation before CustomSettings::renumber rewrites the codes.
 */
#include "CustomSettingsDialog.h"

#include "AppConfig.h"
#include "BrandPicture.h"
#include "CustomSettings.h"
#include "EnterMovesFocus.h"
#include "ImeRule.h"
#include "InputMethods.h"
#include "Messages.h"
#include "Outcome.h"
#include "RefillOnFocus.h"
#include "WindowPlacement.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Quellon {

CustomSettingsDialog::CustomSettingsDialog(Database &db, LoginSession &session, AppConfig *config,
                                           QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session), m_config(config)
{
    setWindowTitle(QStringLiteral("自定义设置"));
    setObjectName(QStringLiteral("customSettings"));
    auto *header = new QLabel(QStringLiteral("房产信息中的自定义项目，根据你的需要，可以自定义字段名称 \n"
                                             "字符项1--字符项5为文本型;  数值项1--数值项3为数值型;  \n"
                                             "日期项1--日期项3为日期型"),
                              this);
    header->setMargin(8);

    m_pages = new QTabWidget(this);
    auto *fieldsPage = new QWidget(m_pages);
    auto *fieldsGrid = new QGridLayout(fieldsPage);
    // The loop below indexes this table up to CustomSettings::Captions, so it needs an entry for
    // each caption.
    const char *labels[CustomSettings::Captions] = {"字符项一：", "字符项二：", "字符项三：", "字符项四：",
                                                     "字符项五：", "数值项一：", "数值项二：", "数值项三：",
                                                     "日期项一：", "日期项二：", "日期项三："};
    // value(i) gives an empty text when the stored list is shorter, so every edit is created even
    // with missing captions.
    const QStringList captions = CustomSettings::captions(session.settings);
    for (int i = 0; i < CustomSettings::Captions; ++i) {
        auto *edit = new QLineEdit(captions.value(i), fieldsPage);
        edit->setObjectName(QStringLiteral("caption%1").arg(i + 1));
        ImeRule::markChinese(edit);
        m_captions << edit;
        // Text fields in the first column, numbers and dates in the second.
        const int column = i < 5 ? 0 : 1;
        // Index 7 (数值项三) gives column 1 and row 2, so its label goes in grid column 2 and its edit
        // in grid column 3.
        const int row = i < 5 ? i : i - 5;
        fieldsGrid->addWidget(new QLabel(QString::fromUtf8(labels[i]), fieldsPage), row, column * 2, Qt::AlignRight);
        fieldsGrid->addWidget(edit, row, column * 2 + 1);
    }

    auto *placesPage = new QWidget(m_pages);
    auto *placesForm = new QFormLayout(placesPage);
    m_money = new QSpinBox(placesPage);
    m_money->setObjectName(QStringLiteral("moneyPlaces"));
    // The spin box holds the places between 0 and MaxPlaces, so store() only receives a value in
    // that range.
    m_money->setRange(0, CustomSettings::MaxPlaces);
    m_money->setValue(session.decimalPlaces(CustomSettings::MoneyRow));
    placesForm->addRow(QStringLiteral("金    额："), m_money);
    m_inputMethod = new QComboBox(placesPage);
    m_inputMethod->setObjectName(QStringLiteral("inputMethod"));
    // Editable without inserting: a typed name stays as the edit text and is stored as typed,
    // without being added to the list.
    m_inputMethod->setEditable(true);
    m_inputMethod->setInsertPolicy(QComboBox::NoInsert);
    m_inputMethod->setEditText(session.imeName);
    // The input methods are looked for when the list is opened, as one may
    // have been installed meanwhile.
    RefillOnFocus::install(m_inputMethod, &InputMethods::installed);
    placesForm->addRow(QStringLiteral("默认中文输入法"), m_inputMethod);
    auto *houseCodes = new QPushButton(QStringLiteral("重新生成房产编号"), placesPage);
    houseCodes->setObjectName(QStringLiteral("renumberHouses"));
    auto *clientCodes = new QPushButton(QStringLiteral("重新生成客户编号"), placesPage);
    clientCodes->setObjectName(QStringLiteral("renumberClients"));
    auto *renumbers = new QHBoxLayout;
    renumbers->addWidget(houseCodes);
    renumbers->addWidget(clientCodes);
    placesForm->addRow(renumbers);
    // Renumbering rewrites every record's code in the office.
    for (QPushButton *button : {houseCodes, clientCodes}) {
        button->setEnabled(session.mayAdminister());
        if (!session.mayAdminister())
            button->setToolTip(LoginSession::administratorOnlyHint());
    }
    // Each button passes its record kind to renumber, which checks the permission again.
    connect(houseCodes, &QPushButton::clicked, this, [this] { renumber(RecordKind::House); });
    connect(clientCodes, &QPushButton::clicked, this, [this] { renumber(RecordKind::Client); });

    m_pages->addTab(fieldsPage, QStringLiteral("自定义项目"));
    m_pages->addTab(placesPage, QStringLiteral("小数位数"));
    // Opens on the second page, with the places and the input method, rather than the captions.
    m_pages->setCurrentWidget(placesPage);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {m_ok, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Closes only when store() succeeded. Otherwise the dialog stays open with the edits.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (store())
            accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(new SidePicture(SidePicture::Emblem::Settings, QSize(72, 72), this));
    headerRow->addWidget(header, 1);
    layout->addLayout(headerRow);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    ImeRule::apply(this, session.imeName);
    // The constructor places the window itself, so any caller only needs to show or exec it.
    placeWindow(this, Placement::OverActiveWindow);
}

bool CustomSettingsDialog::store()
{
    QStringList captions;
    for (QLineEdit *edit : std::as_const(m_captions))
        captions << edit->text();
    // The edits are merged into a copy of the session's settings. The session itself is untouched
    // until the save works.
    const QStringList settings = CustomSettings::edited(m_session.settings, captions, m_money->value());
    // On a failed save, the session, input method and config all stay as they were.
    if (!tell(CustomSettings::save(m_db, settings)))
        return false;
    // The login takes them only once they are stored.
    m_session.setSettings(settings);
    // The name is taken as typed, trimmed of blanks. An empty text gives an empty name.
    m_session.imeName = m_inputMethod->currentText().trimmed();
    // Without a config the name is not written to the configuration, but the session still takes
    // it.
    if (m_config) {
        m_config->setInputMethodName(m_session.imeName);
        m_config->save(); // a failure is told by the file itself
    }
    showMessage(QStringLiteral("当前软件设置更改成功！"), MessageKind::Information);
    return true;
}

void CustomSettingsDialog::renumber(RecordKind kind)
{
    // The buttons are only disabled for others, so a direct call is guarded here too.
    if (!m_session.mayAdminister())
        return;
    const QString what = kind == RecordKind::House ? QStringLiteral("房产") : QStringLiteral("客户");
    if (!confirm(QStringLiteral("    启用用自动编号，将重新分配原有系统中%1编号，以便以符合 \n"
                                "自动编号的规则，启用之前见意做好备份，以便有问题后，能及时\n"
                                "还原，真的要重新生成启用吗？")
                     .arg(what),
                 QStringLiteral("系统提示")))
        return;
    // refusal stays empty when there is nothing to say, and a failure is then not reported here.
    QString refusal;
    if (!CustomSettings::renumber(m_db, kind, &refusal)) {
        if (!refusal.isEmpty())
            showMessage(refusal, MessageKind::Warning);
        return;
    }
    // The success text names the kind that was renumbered.
    showMessage(kind == RecordKind::House ? QStringLiteral("生成房产流水编号成功！") : QStringLiteral("生成客户流水编号成功！"),
                MessageKind::Information);
}

} // namespace Quellon

#include "moc_CustomSettingsDialog.cpp"
