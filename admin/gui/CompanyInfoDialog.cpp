/*
 * Edits the company record held in the database on two tabbed pages: line fields plus a free-text
 * profile, loaded on open and written back on save. Each line field is created through addLine,
 * which appends it to m_lines. shown() and showInfo() copy between those fields and a CompanyInfo
 * by pairing m_lines and CompanyInfo::Members index by index, so the order of the addLine calls
 * must follow that member table. The home page and e-mail fields are watched by the dialog's event
 * filter, which turns a double click into a URL the desktop opens.
 */
#include "CompanyInfoDialog.h"

#include "EnterMovesFocus.h"
#include "ImeRule.h"
#include "Messages.h"
#include "Outcome.h"
#include "WindowPlacement.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Quellon {

CompanyInfoDialog::CompanyInfoDialog(Database &db, const QString &imeName, QWidget *parent) : QDialog(parent), m_db(db)
{
    setWindowTitle(QStringLiteral("公司信息"));
    setObjectName(QStringLiteral("companyInfo"));
    auto *tabs = new QTabWidget(this);
    auto *main = new QWidget(tabs);
    // The layout is not kept here; addLine reaches it later through page->layout().
    new QFormLayout(main);
    // These addLine calls, across both pages, fix each field's index in m_lines. For example, 公司名称
    // is index 0 and 注册法人 is index 7. The last argument marks fields that get the Chinese input
    // rule.
    addLine(main, "公司名称：", "companyName", true);
    addLine(main, "联系地址：", "address", true);
    addLine(main, "负 责 人：", "manager", true);
    addLine(main, "联系电话：", "phone", false);
    addLine(main, "手    机：", "mobile", false);
    m_homePage = addLine(main, "主    页：", "homePage", false);
    m_email = addLine(main, "电子邮箱：", "email", false);
    auto *other = new QWidget(tabs);
    auto *otherForm = new QFormLayout(other);
    addLine(other, "注册法人：", "legalPerson", true);
    // The profile is not a line field, so it stays out of m_lines and is copied on its own by
    // shown() and showInfo().
    m_profile = new QPlainTextEdit(other);
    m_profile->setObjectName(QStringLiteral("profile"));
    m_profile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ImeRule::markChinese(m_profile);
    otherForm->addRow(QStringLiteral("公司简介："), m_profile);
    tabs->addTab(main, QStringLiteral(" 主要资料 "));
    tabs->addTab(other, QStringLiteral(" 其他资料 "));

    // Addresses the desktop opens: drawn as links, opened by a double click.
    for (QLineEdit *link : {m_homePage, m_email}) {
        link->setStyleSheet(QStringLiteral("QLineEdit { color: blue; text-decoration: underline; }"));
        link->setCursor(Qt::PointingHandCursor);
        // The dialog sees these fields' events first, so eventFilter can catch the double click.
        link->installEventFilter(this);
    }

    auto *clear = new QPushButton(QStringLiteral("重填"), this);
    clear->setObjectName(QStringLiteral("clearButton"));
    auto *reread = new QPushButton(QStringLiteral("修改"), this);
    reread->setObjectName(QStringLiteral("reloadButton"));
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {clear, reread, m_save, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Shows a default CompanyInfo in every field. Nothing reaches the database until 保存.
    connect(clear, &QPushButton::clicked, this, [this] { showInfo(CompanyInfo()); });
    connect(reread, &QPushButton::clicked, this, &CompanyInfoDialog::reload);
    connect(m_save, &QPushButton::clicked, this, &CompanyInfoDialog::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // Enter walks the line fields in creation order, over both pages, and then the four buttons.
    // The profile is not in the chain.
    QList<QWidget *> enterMoves;
    for (QLineEdit *line : std::as_const(m_lines))
        enterMoves << line;
    enterMoves << clear << reread << m_save << close;
    EnterMovesFocus::install(this, enterMoves);
    ImeRule::apply(this, imeName);
    resize(460, 330);
    // Fills the fields at once from the database. If the load fails, the fields stay as
    // constructed.
    reload();
}

// The page must already own a QFormLayout, because the layout is cast without a check. The object
// name set here is what field() looks up.
QLineEdit *CompanyInfoDialog::addLine(QWidget *page, const char *caption, const char *name, bool chinese)
{
    auto *line = new QLineEdit(page);
    line->setObjectName(QString::fromLatin1(name));
    if (chinese)
        ImeRule::markChinese(line);
    static_cast<QFormLayout *>(page->layout())->addRow(QString::fromUtf8(caption), line);
    m_lines << line;
    return line;
}

QLineEdit *CompanyInfoDialog::field(const QString &objectName) const
{
    // Searches all descendants by object name and returns null for an unknown name.
    return findChild<QLineEdit *>(objectName);
}

CompanyInfo CompanyInfoDialog::shown() const
{
    CompanyInfo info;
    // The i-th field added writes the i-th member pointer, so m_lines must not be longer than
    // Members.
    for (int i = 0; i < m_lines.size(); ++i)
        info.*CompanyInfo::Members[i] = m_lines.at(i)->text();
    info.profile = m_profile->toPlainText();
    return info;
}

void CompanyInfoDialog::showInfo(const CompanyInfo &info)
{
    for (int i = 0; i < m_lines.size(); ++i)
        m_lines.at(i)->setText(info.*CompanyInfo::Members[i]);
    m_profile->setPlainText(info.profile);
}

bool CompanyInfoDialog::reload()
{
    CompanyInfo info;
    // On failure this returns false and the fields keep what they showed.
    if (!CompanyInfo::load(m_db, &info))
        return false;
    showInfo(info);
    return true;
}

bool CompanyInfoDialog::save()
{
    const CompanyInfo info = shown();
    // Only the trimmed length counts against ProfileLength, so leading and trailing blanks do not
    // count toward the limit.
    if (info.profile.trimmed().size() > CompanyInfo::ProfileLength) {
        showMessage(QStringLiteral("公司简介最多 %1 个字，请删减后再保存。").arg(CompanyInfo::ProfileLength),
                    MessageKind::Information);
        m_profile->setFocus();
        return false;
    }
    // tell() reports a failed outcome, and the success message is shown only when saving worked.
    if (!tell(CompanyInfo::save(m_db, info)))
        return false;
    showMessage(QStringLiteral("当前更改成功！"), MessageKind::Information);
    return true;
}

bool CompanyInfoDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only double clicks are handled. The event still goes on to QDialog's filter, so the field
    // gets it as usual.
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Any other watched object gives an empty URL, which opens nothing.
        const QUrl url = watched == m_homePage ? CompanyInfo::homePageUrl(m_homePage->text())
                         : watched == m_email  ? CompanyInfo::mailUrl(m_email->text())
                                               : QUrl();
        // Text the helpers cannot turn into a URL yields an invalid or empty one, and it is
        // ignored.
        if (url.isValid() && !url.isEmpty())
            QDesktopServices::openUrl(url);
    }
    return QDialog::eventFilter(watched, event);
}

// Runs modally over the active window. The dialog reloads itself on construction, so it needs no
// setup from the caller.
void CompanyInfoDialog::manage(Database &db, const QString &imeName, QWidget *parent)
{
    CompanyInfoDialog dialog(db, imeName, parent);
    placeWindow(&dialog, Placement::OverActiveWindow);
    dialog.exec();
}

} // namespace Quellon

#include "moc_CompanyInfoDialog.cpp"
