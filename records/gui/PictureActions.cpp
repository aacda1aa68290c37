/*
 * Runs the picture commands against the strip's house and its selected tile. Each command checks
 * that there is a picture and a selection, asks the user, calls the strip's store and reports any
 * failed result. It then refreshes the strip and selects a row or picture again.
 */
#include "PictureActions.h"

#include "Messages.h"
#include "PictureDecoder.h"
#include "PictureFileDialog.h"
#include "PictureStrip.h"
#include "PictureViewer.h"
#include "ValueInputDialog.h"
#include "WindowPlacement.h"

namespace Quellon {

namespace {
const QString NamePrompt = QStringLiteral("请输入图片的名称：");
const QString NameCaption = QStringLiteral("图片名称");

// A Refused result is shown as information, any other failure as an error.
void report(const PictureStore::Result &r)
{
    showMessage(r.message, r.status == PictureStore::Result::Refused ? MessageKind::Information : MessageKind::Error);
}
} // namespace

PictureActions::PictureActions(PictureStrip *strip, QObject *parent)
    : QObject(parent)
    , m_strip(strip)
{
    // A double-clicked tile opens the viewer with the strip itself as parent.
    connect(strip, &PictureStrip::activated, this, [this] { openViewer(m_strip); });
}

QString PictureActions::deleteQuestion(const QString &caption)
{
    return QStringLiteral("真的要删除当前图片 “") + caption + QStringLiteral("”吗？");
}

bool PictureActions::addFromFile(QWidget *parent, qint64 linkNumber)
{
    // The strip is moved to the given house before the link is checked, so it does not keep
    // showing another house.
    if (m_strip->house() != linkNumber)
        m_strip->setHouse(linkNumber);
    if (linkNumber < 1) {
        showMessage(PictureStore::missingLinkMessage(), MessageKind::Information);
        return false;
    }
    const QString path = PictureFileDialog::openImage(parent);
    if (path.isEmpty()) {
        // Choosing no file still refreshes the strip.
        m_strip->refresh();
        return false;
    }
    // The file is read before the name is asked for, so a file that cannot
    // be used is reported before the user types anything.
    const PictureStore::PictureFile file = PictureStore::readFile(path);
    if (!file.ok()) {
        showMessage(file.message, MessageKind::Error);
        return false;
    }
    const QString name = ValueInputDialog::ask(parent, NamePrompt, file.caption, PictureStore::CaptionWidth, NameCaption);
    // A blank name cancels the add without storing anything.
    if (name.trimmed().isEmpty())
        return false;
    const PictureStore::Result r = m_strip->store().add(linkNumber, file, name);
    if (!r.ok())
        report(r);
    // The strip is refreshed whether or not the add worked; the new picture is selected only when
    // it was stored.
    m_strip->refresh();
    if (r.ok())
        m_strip->selectPicture(r.id);
    return r.ok();
}

bool PictureActions::openViewer(QWidget *parent)
{
    if (m_strip->pictureCount() == 0) {
        showMessage(QStringLiteral("此表为空，没有配件图片需要修改！"), MessageKind::Error);
        return false;
    }
    const PictureStore::Entry entry = m_strip->currentEntry();
    if (entry.id == 0) {
        showMessage(QStringLiteral("没有图片选择，请选择需要修改的配件图片！"), MessageKind::Information);
        return false;
    }
    QImage picture;
    // For a GIF no data is read or decoded, so the viewer opens with an empty image.
    if (PictureStore::kindOf(entry.name()) != PictureStore::Kind::Gif) {
        QByteArray data;
        if (!m_strip->store().readData(entry.id, data))
            return false;
        QString problem;
        picture = PictureDecoder::decode(data, {}, &problem);
        // A damaged picture opens empty, so another file can take its place.
        if (picture.isNull())
            showMessage(PictureStore::readErrorMessage(entry.name(), problem), MessageKind::Error);
    }
    PictureViewer viewer(picture, entry.name(), parent);
    placeWindow(&viewer, Placement::MostOfScreen);
    viewer.exec();
    // The row is noted before refresh so the same position is selected again; Unchanged returns
    // early and skips the refresh.
    const int row = m_strip->currentRow();
    bool changed = false;
    switch (viewer.outcome()) {
    case PictureViewer::Outcome::Unchanged:
        return false;
    case PictureViewer::Outcome::Replaced: {
        const PictureStore::Result r = m_strip->store().replace(entry.id, viewer.replacement());
        if (!r.ok())
            report(r);
        changed = r.ok();
        break;
    }
    case PictureViewer::Outcome::Cleared:
        // An empty picture is not stored over the old one: the row goes, if wanted.
        if (!confirm(deleteQuestion(entry.caption)))
            return false;
        changed = removePicture(entry.id);
        break;
    }
    // The entry is forgotten before the refresh, whether the replace or delete worked or not.
    m_strip->forget(entry.id);
    m_strip->refresh();
    m_strip->setFocus();
    m_strip->selectRow(row);
    return changed;
}

bool PictureActions::deleteCurrent(QWidget *parent)
{
    Q_UNUSED(parent);
    if (m_strip->pictureCount() == 0) {
        showMessage(QStringLiteral("此表为空，没有图片信息记录需要删除！"), MessageKind::Error);
        return false;
    }
    const PictureStore::Entry entry = m_strip->currentEntry();
    if (entry.id == 0) {
        showMessage(QStringLiteral("没有图片选择，请选择需要删除的配件图片！"), MessageKind::Information);
        return false;
    }
    if (!confirm(deleteQuestion(entry.caption)))
        return false;
    const int row = m_strip->currentRow();
    const bool removed = removePicture(entry.id);
    m_strip->refresh();
    m_strip->selectRow(row);
    return removed;
}

// The strip forgets the id even when the store refuses the removal.
bool PictureActions::removePicture(qint64 id)
{
    const PictureStore::Result r = m_strip->store().remove(id);
    if (!r.ok())
        report(r);
    m_strip->forget(id);
    return r.ok();
}

bool PictureActions::renameCurrent(QWidget *parent)
{
    if (m_strip->pictureCount() == 0) {
        showMessage(QStringLiteral("此表为空，没有配件图片名称需要修改！"), MessageKind::Error);
        return false;
    }
    const PictureStore::Entry entry = m_strip->currentEntry();
    if (entry.id == 0) {
        showMessage(QStringLiteral("没有图片选择，请选择需要更名的配件图片！"), MessageKind::Information);
        return false;
    }
    const QString name = ValueInputDialog::ask(parent, NamePrompt, entry.caption, PictureStore::CaptionWidth, NameCaption).trimmed();
    // The comparison ignores case, so renaming "Kitchen" to "kitchen" counts as no change and
    // nothing is stored.
    if (name.isEmpty() || name.toLower() == entry.caption.toLower())
        return false;
    const PictureStore::Result r = m_strip->store().rename(entry.id, name);
    if (!r.ok())
        report(r);
    m_strip->refresh();
    // The picture is selected again by id, not by row, so the same picture stays selected wherever
    // the refresh puts it.
    m_strip->selectPicture(entry.id);
    return r.ok();
}

} // namespace Quellon

#include "moc_PictureActions.cpp"
