#pragma once

#include "ImportMapping.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace Quellon {

class Database;
class SheetTable;
struct LoginSession;

// The rows an import would write, as the preview shows them: one column per
// mapping row, one row per sheet row that has a value in a mapped column.
// Values are read from the sheet when asked for, so the sheet is held only
// once; the user's edits lie over it. Every cell is checked against its
// column (a number, a date, the column's width, the transaction type) so
// the user sees what the database would refuse before anything is written.
class ImportPreview
{
public:
    // A cell the database would not take as it stands.
    struct BadCell
    {
        int row = 0;          // in the preview
        int sheetRow = 0;     // the row's number in the sheet
        QString caption;      // the column as the preview titles it
        QString value;
        QString problem;      // Chinese, e.g. "不是数字"
    };

    explicit ImportPreview(const RecordDefinition &definition) : m_definition(&definition) {}

    // The salespersons the importing operator may give a record (empty: any):
    // a record he may not give them would vanish from his own lists. Takes
    // effect at the next build().
    void setAllowedSalespersons(const QStringList &names) { m_allowedSalespersons = names; }
    static QStringList allowedSalespersons(const LoginSession &session);
    // The paths of the region tree's nodes (houses' 所在地区): a region cell
    // is matched to the tree, a full path as it is, a node's name (or the
    // end of a path) naming exactly one node as that node's path, and a cell
    // that names none or several is bad. Without it (no tree given) region
    // cells are taken as they are. Takes effect at the next build().
    void setRegionTree(const QStringList &paths);
    // The path a region cell stands for; empty with *problem when it names
    // no node or several.
    static QString regionPath(const QString &cell, const QSet<QString> &paths,
                              const QHash<QString, QStringList> &pathsByName, QString *problem);
    // The preview column of the houses' region; -1 when the import has none.
    int regionColumn() const;
    // Sets the region tree anew and checks every region cell of the preview
    // against it, the user's edits kept: the tree may have changed in the
    // picker since the preview was built.
    void updateRegionTree(const QStringList &paths);
    // The nodes a row's region cell may mean: the one it names, or every
    // node of its name when it names several; empty when it names none.
    QStringList regionCandidates(int row) const;
    // The batch fix of a region cell: the rows given, and every other row
    // whose region cell holds the same text as one of them, take path and
    // are checked again. A blank cell stands for no text: it is fixed only
    // where it was chosen. Returns the rows changed.
    QList<int> setRegion(const QList<int> &rows, const QString &path);

    const RecordDefinition &definition() const { return *m_definition; }

    // Rebuilds the preview from the sheet through the mapping: the edits,
    // deletions and duplicate marks of an earlier build are gone. The sheet
    // must outlive the preview's use.
    // progress (0 to 1) is offered now and then on a long sheet.
    void build(const SheetTable &sheet, const QList<ImportColumn> &columns,
               const std::function<void(double)> &progress = {});
    void clear();

    const QList<ImportColumn> &columns() const { return m_columns; }
    int columnCount() const { return m_columns.size(); }
    int rowCount() const { return m_rows.size(); }
    // Whether any column takes a value from the sheet.
    bool hasMappedColumn() const;
    int sheetRowNumber(int row) const;

    // The value as it would be written: trimmed, a date as yyyy-MM-dd, a
    // number without its thousands separators.
    QString value(int row, int column) const;
    // All values of a row at once, in column order.
    QStringList rowValues(int row) const;
    void setValue(int row, int column, const QString &text);
    // Removes rows by their position; positions may come in any order.
    void removeRows(QList<int> rows);

    // Why a cell cannot be written as it stands; empty when it can.
    QString problem(int row, int column) const;
    bool hasProblem(int row) const;
    int badRowCount() const;
    // The bad cells in row order, at most `limit` of them.
    QList<BadCell> badCells(int limit = -1) const;
    // The positions of the rows without a bad cell.
    QList<int> goodRows() const;

    // Looks up, in batches, which of the preview's values in the
    // duplicateKeyColumns() the table already holds; false when the lookup
    // failed (no row is marked then).
    bool findExisting(Database &db);
    // Whether the row's code, telephone, address or source link is one the
    // table already held at the last findExisting().
    bool isDuplicate(int row) const;
    int duplicateRowCount() const;
    // The captions of the columns whose values made the row a duplicate, in
    // column order; empty for a row that is none.
    QStringList duplicateCaptions(int row) const;

    // The checks and conversions of one value for a column, for the writer
    // and for tests.
    static QString normalized(const EditField &field, const QString &text);
    static QString problemOf(const RecordDefinition &definition, const EditField &field, const QString &normalized);
    // A date as sheets and people write it: 2024-01-05, 2024/1/5, 2024.1.5,
    // 2024年1月5日, 20240105, each optionally followed by a time of day.
    static QDate parseDate(const QString &text);
    // A number, allowing thousands separators; *ok false when it is none.
    static double parseNumber(const QString &text, bool *ok);
    // Adds to found those of the values that a column of the table holds,
    // looked up in batches of bound values; false when a lookup failed. The
    // table and column come from the program's fixed lists.
    static bool existingValues(Database &db, const QString &table, const QString &column, const QStringList &values,
                               QSet<QString> &found);
    // The columns whose values mark a row as already in the table.
    static QStringList duplicateKeyColumns(const RecordDefinition &definition);

private:
    static quint64 key(int sheetRow, int column) { return (quint64(quint32(sheetRow)) << 16) | quint32(column); }
    QString rawValue(int sheetRow, int column) const;
    void recheck(int sheetRow, int column);
    bool holdsExistingValue(int sheetRow) const;
    bool holdsExistingValue(int sheetRow, int column) const;
    void recheckDuplicate(int sheetRow);

    const RecordDefinition *m_definition;
    const SheetTable *m_sheet = nullptr;
    QList<ImportColumn> m_columns;
    QList<int> m_sheetColumns;             // per preview column; -1 = not mapped
    QList<int> m_rows;                     // sheet row index of each preview row
    QHash<quint64, QString> m_edits;       // (sheet row, column) -> typed value
    QHash<quint64, QString> m_problems;    // (sheet row, column) -> problem
    QHash<int, int> m_problemCounts;       // sheet row -> bad cells
    QHash<int, QSet<QString>> m_existing;  // column -> values the table holds
    QSet<QString> m_regionPaths;
    QHash<QString, QStringList> m_regionPathsByName; // a node's name -> its paths
    QSet<int> m_duplicates;                // sheet rows holding one of them
    QStringList m_allowedSalespersons;
};

} // namespace Quellon
