#pragma once

#include <QObject>

class QWidget;

namespace Quellon {

class PictureStrip;

// The commands of the house page's picture tab, acting on the strip's house
// and selected tile: ask the questions, open the dialogs, store the change,
// report a failure and show the pictures again. A double-click on a tile
// opens the viewer through this object as well.
class PictureActions : public QObject
{
    Q_OBJECT
public:
    explicit PictureActions(PictureStrip *strip, QObject *parent = nullptr);

    // "新增": a file, then its name; stored under the house with this link
    // number (the strip moves to that house first if it shows another).
    bool addFromFile(QWidget *parent, qint64 linkNumber);
    // "修改": the selected picture in the viewer; a file loaded there and
    // "保存" replace it, clearing it and "保存" ask whether to delete it.
    bool openViewer(QWidget *parent);
    // "删除", after the question.
    bool deleteCurrent(QWidget *parent);
    // "更名".
    bool renameCurrent(QWidget *parent);

    static QString deleteQuestion(const QString &caption);

private:
    bool removePicture(qint64 id);

    PictureStrip *m_strip;
};

} // namespace Quellon
