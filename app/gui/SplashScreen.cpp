/*
 * A frameless, always-on-top start window painted with the brand background, the product name and
 * edition, and a white status line along the bottom. setStatus repaints and processes pending
 * events at once, because start-up work runs on the same thread and would otherwise leave the new
 * text unpainted. keepShownFor measures time from construction, so a quick start still leaves the
 * window up for a minimum time.
 */
#include "SplashScreen.h"

#include "BrandPicture.h"
#include "ProductInfo.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace Quellon {

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Started in the constructor, so elapsed time counts from creation rather than from show().
    m_shown.start();
    setObjectName(QStringLiteral("SplashScreen"));
    setWindowTitle(QStringLiteral("系统登录 splash 界面"));
    setFixedSize(470, 294);
    m_status = new QLabel(QStringLiteral("系统正在启动，请稍候 ....."), this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setStyleSheet(QStringLiteral("color: white;"));
    // 294 - 30 = 264: the 22-pixel label ends 8 pixels above the window's bottom edge.
    m_status->setGeometry(14, 294 - 30, 440, 22);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void SplashScreen::setStatus(const QString &text)
{
    m_status->setText(text);
    m_status->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString SplashScreen::status() const
{
    return m_status->text();
}

void SplashScreen::keepShownFor(int minimumMs)
{
    // With minimumMs 1200 and 900 ms gone, this waits 300 ms; if the time has already passed, it
    // returns at once.
    const qint64 left = minimumMs - m_shown.elapsed();
    if (left <= 0)
        return;
    // Waiting in an event loop, not asleep: the window repaints when it is
    // uncovered and the system does not take the program for hung.
    QEventLoop wait;
    QTimer::singleShot(int(left), Qt::PreciseTimer, &wait, &QEventLoop::quit);
    // Clicks and keys arriving during the wait are not handled until the loop ends.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBrandBackground(p, rect());

    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 50, width(), 40), Qt::AlignHCenter, ProductInfo::name());
    QFont sub = font();
    sub.setPointSize(12);
    p.setFont(sub);
    p.drawText(QRect(0, 96, width(), 30), Qt::AlignHCenter, ProductInfo::edition());
    p.setPen(QColor(255, 255, 255, 120));
    // Shrunk by one pixel at the right and bottom so the border is drawn inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace Quellon

#include "moc_SplashScreen.cpp"
