#pragma once

#include "DetailActions.h"

#include <QObject>
#include <QVariantMap>

class QWidget;

namespace Quellon {

class DataGrid;
class Database;
class PictureStrip;
struct LoginSession;

// What a detail tab needs of the page that shows it: the record whose
// details it lists.
class DetailOwner
{
public:
    virtual ~DetailOwner() = default;
    // The current record's stored values (unmasked), empty when none.
    virtual QVariantMap currentRecord() const = 0;
    // Whether the list has a current record to add details to.
    virtual bool hasCurrentRecord() const = 0;
    // The current record as the operator may see it, for the windows' heads.
    virtual QString currentSummary() const = 0;
    virtual const LoginSession &session() const = 0;
    // Gives the keyboard back to the list, after a refusal.
    virtual void focusList() = 0;
};

// One tab of a house's or client's details (follow-ups, deals, matches,
// pictures) with its own new, edit and delete: the main window's detail
// commands act on the tab shown, whatever it holds.
class DetailTab : public QObject
{
    Q_OBJECT
public:
    // The tab of that kind over its grid (or, for pictures, its strip), a
    // child of parent; null for a tab of fields.
    static DetailTab *create(DetailActions::Tab kind, Database &db, DetailOwner &owner, DataGrid *grid,
                             PictureStrip *strip, QObject *parent);

    DetailActions::Tab kind() const { return m_kind; }

    // "新增", "修改" and "删除" of the tab, with their questions and messages.
    virtual void addEntry(QWidget *parent) = 0;
    virtual void editEntry(QWidget *parent) = 0;
    virtual void removeEntry(QWidget *parent) = 0;
    // "更名", on tabs whose entries carry a name of their own (pictures).
    virtual void renameEntry(QWidget *parent);
    // A double-click on an entry; true when it is handled without the edit
    // command (so works where the operator may not edit).
    virtual bool activateEntry(QWidget *parent);
    // Makes the entry with this key current, or the last one when it is not
    // listed (-1 for the last).
    virtual void selectEntry(qint64 key);

signals:
    // A match entry leads to the matched record: the house with this link
    // number from a client's tab, the client from a house's.
    void matchedRecordRequested(qint64 linkNumber);

protected:
    DetailTab(DetailActions::Tab kind, Database &db, DetailOwner &owner, QObject *parent);
    // Says so and answers true when there is no record to add details to.
    bool refuseWithoutOwner();
    qint64 ownerLinkNumber() const;

    DetailActions::Tab m_kind;
    Database &m_db;
    DetailOwner &m_owner;
};

} // namespace Quellon
