#pragma once

#include "PictureStore.h"

#include <QDialog>
#include <QImage>

class QAction;
class QLabel;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QToolBar;

namespace Quellon {

class PictureCanvas;

// Shows one picture with zoom steps and full screen; another file can be
// loaded in its place, the picture cleared or written out to a file. What
// happened is kept for the caller to store after "保存".
class PictureViewer : public QDialog
{
    Q_OBJECT
public:
    enum class Outcome { Unchanged, Replaced, Cleared };

    static constexpr int NaturalStep = 9;
    static constexpr int StepCount = 15;

    PictureViewer(const QImage &picture, const QString &name, QWidget *parent = nullptr);

    // After "保存": what became of the picture; after "取消", Unchanged.
    Outcome outcome() const;
    // The file loaded, ready to store, when the outcome is Replaced.
    const PictureStore::PictureFile &replacement() const { return m_replacement; }
    QString currentName() const { return m_name; }
    const QImage &picture() const { return m_image; }
    int zoomStep() const { return m_step; }
    static double factorOf(int step);

    void zoomIn();
    void zoomOut();
    void naturalSize();
    void setFullScreen(bool on);
    bool isInFullScreen() const { return m_fullScreen; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();
    void exportPicture();
    void clearPicture();
    void showStep(int step);
    void updateStatus();

    QImage m_image;
    QString m_name;
    Outcome m_outcome = Outcome::Unchanged;
    PictureStore::PictureFile m_replacement;
    int m_step = NaturalStep;
    bool m_fullScreen = false;

    QMenuBar *m_menuBar;
    QToolBar *m_toolBar;
    QScrollArea *m_scrollArea;
    PictureCanvas *m_canvas;
    QStatusBar *m_statusBar;
    QLabel *m_nameLabel;
    QLabel *m_sizeLabel;
    QLabel *m_zoomLabel;
    QAction *m_zoomInAction;
    QAction *m_zoomOutAction;
};

} // namespace Quellon
