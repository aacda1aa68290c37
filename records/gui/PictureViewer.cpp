/*
 * A dialog that shows one picture on a canvas inside a scroll area, zoomed by steps 1 to 15 that
 * index the Factors table. Loading, clearing and exporting change m_image, m_name, m_replacement
 * and m_outcome, and the caller reads these after the dialog ends. Each action is shared by the
 * menu bar, the toolbar and the scroll area's context menu, so the context menu still offers every
 * action in full screen, where the bars are hidden. Every change of picture or screen mode goes
 * back to the natural step, and every zoom change refreshes the status labels.
 */
#include "PictureViewer.h"

#include "Messages.h"
#include "PictureCanvas.h"
#include "PictureFileDialog.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace Quellon {

namespace {
// There is one factor per step, stored at index step - 1. Step 9, NaturalStep, is 1.0, the
// picture's own size.
constexpr std::array<double, PictureViewer::StepCount> Factors{0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7,
                                                               1.0,  1.5,  2.0, 3.0,  5.0, 7.0, 10.0};

// Creates the action with an object name and also adds it to the owner widget.
QAction *action(QWidget *owner, const char *name, const QString &text)
{
    auto *a = new QAction(text, owner);
    a->setObjectName(QLatin1String(name));
    owner->addAction(a);
    return a;
}

void fitText(QLabel *label, const QString &text)
{
    label->setText(text);
    // The minimum width is the text width plus 20 pixels, so the status bar cannot squeeze the
    // label below its text.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 20);
}
} // namespace

double PictureViewer::factorOf(int step)
{
    // The step is clamped before indexing. Step 0 gives 0.05, and step 20 gives 10.0.
    return Factors.at(std::size_t(qBound(1, step, StepCount) - 1));
}

PictureViewer::PictureViewer(const QImage &picture, const QString &name, QWidget *parent)
    : QDialog(parent)
    , m_image(picture)
    , m_name(name)
{
    setObjectName(QStringLiteral("PictureViewer"));
    setWindowTitle(QStringLiteral("图像显示"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    QAction *loadAction = action(this, "loadAction", QStringLiteral("载入"));
    QAction *exportAction = action(this, "exportAction", QStringLiteral("输出"));
    QAction *clearAction = action(this, "clearAction", QStringLiteral("清空"));
    QAction *saveAction = action(this, "saveAction", QStringLiteral("保存"));
    QAction *cancelAction = action(this, "cancelAction", QStringLiteral("取消"));
    m_zoomInAction = action(this, "zoomInAction", QStringLiteral("放大"));
    m_zoomOutAction = action(this, "zoomOutAction", QStringLiteral("缩小"));
    QAction *naturalAction = action(this, "naturalAction", QStringLiteral("原始尺寸"));
    naturalAction->setIconText(QStringLiteral("原始"));
    QAction *fullScreenAction = action(this, "fullScreenAction", QStringLiteral("全屏"));

    m_menuBar = new QMenuBar(this);
    QMenu *edit = m_menuBar->addMenu(QStringLiteral("编辑"));
    edit->addActions({loadAction, exportAction, clearAction});
    edit->addSeparator();
    edit->addActions({saveAction, cancelAction});
    QMenu *zoom = m_menuBar->addMenu(QStringLiteral("缩放"));
    zoom->addActions({m_zoomInAction, m_zoomOutAction, naturalAction, fullScreenAction});

    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->addActions({loadAction, exportAction, clearAction});
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_zoomInAction, m_zoomOutAction, naturalAction, fullScreenAction});
    m_toolBar->addSeparator();
    m_toolBar->addActions({saveAction, cancelAction});

    // The canvas is made without a parent; setWidget below gives it to the scroll area.
    m_canvas = new PictureCanvas;
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setBackgroundRole(QPalette::Dark);
    // Both the Dark and Window colours become black, so the area around the picture is black.
    QPalette black = m_scrollArea->palette();
    black.setColor(QPalette::Dark, Qt::black);
    black.setColor(QPalette::Window, Qt::black);
    m_scrollArea->setPalette(black);
    m_scrollArea->setAlignment(Qt::AlignCenter);
    m_scrollArea->setWidget(m_canvas);
    // Right-clicking the picture area lists the actions added to the scroll area just below.
    m_scrollArea->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_scrollArea->addActions({loadAction, exportAction, clearAction, m_zoomInAction, m_zoomOutAction, naturalAction,
                              fullScreenAction, saveAction, cancelAction});

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    m_statusBar->addWidget(new QLabel(this));
    m_statusBar->addWidget(m_nameLabel);
    m_statusBar->addWidget(m_sizeLabel);
    m_statusBar->addWidget(m_zoomLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scrollArea, 1);
    layout->addWidget(m_statusBar);
    resize(800, 600);

    connect(loadAction, &QAction::triggered, this, &PictureViewer::load);
    connect(exportAction, &QAction::triggered, this, &PictureViewer::exportPicture);
    connect(clearAction, &QAction::triggered, this, &PictureViewer::clearPicture);
    // Saving accepts the dialog, so outcome() reports what happened. Cancelling rejects it, which
    // makes outcome() report Unchanged.
    connect(saveAction, &QAction::triggered, this, &QDialog::accept);
    connect(cancelAction, &QAction::triggered, this, &QDialog::reject);
    connect(m_zoomInAction, &QAction::triggered, this, &PictureViewer::zoomIn);
    connect(m_zoomOutAction, &QAction::triggered, this, &PictureViewer::zoomOut);
    connect(naturalAction, &QAction::triggered, this, &PictureViewer::naturalSize);
    connect(fullScreenAction, &QAction::triggered, this, [this] { setFullScreen(true); });

    // The first picture starts at the natural step, which also fills the status labels.
    m_canvas->setImage(m_image);
    showStep(NaturalStep);
    m_scrollArea->setFocus();
}

PictureViewer::Outcome PictureViewer::outcome() const
{
    // Load or clear counts only after an accepted dialog. Any other result gives Unchanged, even
    // if m_outcome was changed.
    return result() == QDialog::Accepted ? m_outcome : Outcome::Unchanged;
}

void PictureViewer::showStep(int step)
{
    // The step is clamped to 1..StepCount. Zoom-in is disabled at step 15 and zoom-out at step 1.
    m_step = qBound(1, step, StepCount);
    m_canvas->setFactor(factorOf(m_step));
    m_zoomInAction->setEnabled(m_step < StepCount);
    m_zoomOutAction->setEnabled(m_step > 1);
    updateStatus();
}

void PictureViewer::zoomIn()
{
    showStep(m_step + 1);
}

void PictureViewer::zoomOut()
{
    showStep(m_step - 1);
}

void PictureViewer::naturalSize()
{
    showStep(NaturalStep);
}

void PictureViewer::updateStatus()
{
    fitText(m_nameLabel, m_name);
    fitText(m_sizeLabel, QStringLiteral("%1x%2").arg(m_image.width()).arg(m_image.height()));
    // The factor is shown as a rounded percentage. Step 4 gives 0.15 and shows 15%; lround turns
    // 0.07 * 100 into 7.
    fitText(m_zoomLabel, QString::number(std::lround(factorOf(m_step) * 100)) + QLatin1Char('%'));
}

void PictureViewer::setFullScreen(bool on)
{
    m_fullScreen = on;
    // The menu bar, toolbar and status bar are all hidden in full screen and shown again when it
    // ends.
    m_menuBar->setVisible(!on);
    m_toolBar->setVisible(!on);
    m_statusBar->setVisible(!on);
    m_scrollArea->setFrameShape(on ? QFrame::NoFrame : QFrame::StyledPanel);
    if (on) {
        showFullScreen();
    } else {
        showNormal();
        // After leaving full screen, both scroll bars are set to always show.
        m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    // Each switch, on or off, returns to the natural zoom step.
    naturalSize();
    m_scrollArea->setFocus();
}

void PictureViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // In full screen, Escape only leaves full screen. Otherwise it goes to QDialog, which
        // rejects the dialog as Cancel does.
        if (m_fullScreen) {
            setFullScreen(false);
            return;
        }
        break;
    // These keys reset the zoom and are consumed, so QDialog never receives them.
    case Qt::Key_Backspace:
    case Qt::Key_Slash:
    case Qt::Key_Space:
        naturalSize();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void PictureViewer::load()
{
    // An empty path means nothing was chosen, and everything stays as it was.
    const QString path = PictureFileDialog::openImage(this);
    if (path.isEmpty())
        return;
    PictureStore::PictureFile file = PictureStore::readFile(path);
    // A file that cannot be read leaves the current picture, name and outcome untouched.
    if (!file.ok()) {
        showMessage(file.message, MessageKind::Error);
        return;
    }
    // The full path becomes the shown name, and the file read is kept so the caller can store it
    // through replacement().
    m_image = file.image;
    m_name = path;
    m_replacement = std::move(file);
    m_outcome = Outcome::Replaced;
    m_canvas->setImage(m_image);
    naturalSize();
}

void PictureViewer::exportPicture()
{
    // After a clear, or with an empty picture, there is nothing to write.
    if (m_image.isNull()) {
        showMessage(QStringLiteral("当前没有图片可以输出！"), MessageKind::Information);
        return;
    }
    PictureStore::ExportFormat format = PictureStore::ExportFormat::Jpeg;
    // The suggested file name is derived from the current name, and saveImage sets format from the
    // filter the user picked.
    const QString path = PictureFileDialog::saveImage(this, PictureStore::proposedCaption(m_name), &format);
    if (path.isEmpty())
        return;
    // Exporting writes a file only; the outcome is not changed.
    const PictureStore::Result r = PictureStore::exportImage(m_image, path, format);
    if (!r.ok())
        showMessage(r.message, MessageKind::Error);
}

void PictureViewer::clearPicture()
{
    // Clearing drops any loaded replacement. Cleared is stored only if the dialog is then
    // accepted.
    m_image = QImage();
    m_name.clear();
    m_replacement = {};
    m_outcome = Outcome::Cleared;
    m_canvas->setImage(m_image);
    naturalSize();
}

} // namespace Quellon

#include "moc_PictureViewer.cpp"
