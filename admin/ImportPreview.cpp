/*
 * Holds a preview of spreadsheet rows about to be imported as houses or clients. build maps each
 * ImportColumn to a sheet column, keeps the non-blank rows and checks every mapped cell. Preview
 * rows are indices into m_rows, which holds sheet row numbers; problems, edits and duplicate marks
 * are keyed by sheet row, so removing a preview row shifts indices without rekeying anything.
 * Values are read through rawValue (a user's edit first, else the sheet cell) and then normalized.
 * findExisting runs after build to mark rows that hold values already stored.
 */
#include "ImportPreview.h"

#include "Database.h"
#include "LoginSession.h"
#include "SheetTable.h"
#include "SqlDialect.h"
#include "StoredNames.h"
#include "TreePath.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <functional>

namespace Quellon {

namespace {
// The houses' region, a path of the region tree.
// Values looked up in one statement: well under any engine's limit of
// bound values.
constexpr int LookupBatch = 500;

// The names of a region cell from the first level down, however the sheet
// wrote the separators ("杭州\拱墅区", "杭州/拱墅区", or with the root's two
// backslashes in front).
QStringList regionNames(const QString &text)
{
    // Slashes become the tree separator before splitting, so both spellings of a path give the
    // same names; empty parts, such as those left by leading separators, are skipped.
    QStringList names = QString(text).replace(QLatin1Char('/'), TreePath::separator()).split(TreePath::separator(), Qt::SkipEmptyParts);
    for (QString &name : names)
        name = name.trimmed();
    // SkipEmptyParts drops only parts that were empty before trimming; names made only of spaces
    // become empty here and are dropped now.
    names.removeAll(QString());
    return names;
}
} // namespace

QDate ImportPreview::parseDate(const QString &text)
{
    // Year, month and day may be separated by -, /, . or the Chinese date characters. An optional
    // trailing time is accepted but ignored.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?"
                       "(?:[ T]+\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    // Eight digits in a row are read as yyyyMMdd.
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = pattern.match(t);
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        return {};
    // An impossible month or day gives an invalid QDate, which callers treat as no date.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

double ImportPreview::parseNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    // Thousands separators and spaces are dropped before C-locale parsing, so "1,234.5" reads as
    // 1234.5.
    t.remove(QLatin1Char(','));
    t.remove(QChar(0xFF0C)); // the full-width comma of a Chinese keyboard
    t.remove(QLatin1Char(' '));
    return QLocale::c().toDouble(t, ok);
}

QString ImportPreview::normalized(const EditField &field, const QString &text)
{
    switch (field.kind) {
    case EditField::RawText:
        // RawText keeps its spaces; every other kind is trimmed.
        return text;
    case EditField::Number: {
        bool ok = false;
        const QString t = text.trimmed();
        const double v = parseNumber(t, &ok);
        // A number is rewritten in C locale with up to 15 significant digits, so "1,200" becomes
        // "1200". Text that is no number stays trimmed, so problemOf can report it.
        return ok ? QLocale::c().toString(v, 'g', 15) : t;
    }
    case EditField::EntryDate:
    case EditField::OptionalDate: {
        const QDate d = parseDate(text);
        // A recognised date becomes yyyy-MM-dd; anything else stays trimmed so the check can
        // report it.
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : text.trimmed();
    }
    default:
        return text.trimmed();
    }
}

QString ImportPreview::problemOf(const RecordDefinition &definition, const EditField &field, const QString &value)
{
    // An empty value is a problem only for the name column of a definition that requires a name;
    // no other check applies to empty cells.
    if (value.isEmpty()) {
        if (definition.nameRequired && field.column == definition.nameColumn)
            return QStringLiteral("不能为空");
        return {};
    }
    switch (field.kind) {
    case EditField::Number: {
        bool ok = false;
        const double v = parseNumber(value, &ok);
        if (!ok)
            return QStringLiteral("不是数字");
        if (v < 0 && definition.nonNegativeColumns.contains(field.column))
            return QStringLiteral("不能为负数");
        return {};
    }
    case EditField::EntryDate:
    case EditField::OptionalDate: {
        const QDate d = parseDate(value);
        if (!d.isValid())
            return QStringLiteral("不是有效的日期");
        // A date the engine would display as empty is refused, and the message names the earliest
        // date that is shown.
        if (SqlDialect::displaysAsEmpty(d))
            return QStringLiteral("不能早于%1").arg(SqlDialect::firstShownDate().toString(QStringLiteral("yyyy-MM-dd")));
        return {};
    }
    case EditField::Flag:
        return {};
    default:
        break;
    }
    // Only the text kinds fall through the switch to this width limit; numbers, dates and flags
    // have already returned.
    if (field.width > 0 && value.size() > field.width)
        return QStringLiteral("超过%1个字符").arg(field.width);
    // For houses the transaction-type text must parse; the rent and sale results are not used
    // beyond that.
    if (definition.kind == RecordKind::House && field.column == QLatin1String("F_JYtype")) {
        bool rent = false;
        bool sale = false;
        if (!TransactionType::parse(value, &rent, &sale))
            return QStringLiteral("应为“%1”、“%2”或“%3”")
                .arg(TransactionType::Rent, TransactionType::Sale, TransactionType::Both);
    }
    return {};
}

QStringList ImportPreview::allowedSalespersons(const LoginSession &session)
{
    // The scope decides whose names the import may write. An empty list, for any other scope, is
    // taken by recheck as no restriction.
    switch (session.scope) {
    case LoginSession::OwnRecords:
        return {session.operatorName};
    case LoginSession::ListedSalespersons: {
        QStringList names = session.salespersons;
        if (!names.contains(session.operatorName))
            names << session.operatorName;
        return names;
    }
    default:
        return {};
    }
}

// findExisting looks these columns up in the database; a row holding an existing value in any one
// of them is marked as a duplicate.
QStringList ImportPreview::duplicateKeyColumns(const RecordDefinition &definition)
{
    // The code and the source link too: the same file imported again is
    // noticed by them.
    if (definition.kind == RecordKind::House)
        return {Column::Code, Column::HouseAddress, QStringLiteral("F_LXphone"), QStringLiteral("F_LXhandPhone"),
                Column::SourceLink};
    return {Column::Code, QStringLiteral("F_cltPhone"), QStringLiteral("F_cltAddress"), Column::SourceLink};
}

void ImportPreview::setRegionTree(const QStringList &paths)
{
    // Full paths answer exact matches. The index by last name lets a bare name find its node; the
    // root path is left out of that index.
    m_regionPaths = QSet<QString>(paths.cbegin(), paths.cend());
    m_regionPathsByName.clear();
    for (const QString &path : paths) {
        const QString name = path.section(TreePath::separator(), -1);
        if (!name.isEmpty() && path != TreePath::rootPath())
            m_regionPathsByName[name] << path;
    }
}

QString ImportPreview::regionPath(const QString &cell, const QSet<QString> &paths,
                                  const QHash<QString, QStringList> &pathsByName, QString *problem)
{
    const QString text = cell.trimmed();
    // Tried in turn: the text as a stored path, the names joined under the root, then the last
    // name alone. For example, "拱墅区" carried by one node returns that node's path; carried by two
    // it returns nothing and reports the name as not unique.
    if (paths.contains(text))
        return text;
    const QStringList names = regionNames(text);
    if (!names.isEmpty()) {
        const QString joined = TreePath::rootPath() + names.join(TreePath::separator());
        if (paths.contains(joined))
            return joined;
        const QStringList candidates = pathsByName.value(names.constLast());
        if (candidates.size() == 1)
            return candidates.constFirst();
        if (problem)
            *problem = candidates.isEmpty() ? QStringLiteral("区域不在区域树中") : QStringLiteral("区域名称不唯一");
    } else if (problem) {
        *problem = QStringLiteral("区域不在区域树中");
    }
    return {};
}

int ImportPreview::regionColumn() const
{
    // Only houses have a region column; -1 also when the mapping offers none.
    if (m_definition->kind != RecordKind::House)
        return -1;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).column() == Column::Region)
            return c;
    }
    return -1;
}

void ImportPreview::updateRegionTree(const QStringList &paths)
{
    setRegionTree(paths);
    const int column = regionColumn();
    if (column < 0)
        return;
    // Every kept row's region is checked again, since a changed tree can make a name resolve,
    // become ambiguous or stop existing.
    for (int sheetRow : std::as_const(m_rows))
        recheck(sheetRow, column);
}

QStringList ImportPreview::regionCandidates(int row) const
{
    // The choices offered for one row are the cell itself if it is a path, else every node whose
    // last name matches the cell's last name. A -1 column gives an empty value and so no choices.
    const QString text = value(row, regionColumn());
    if (text.isEmpty())
        return {};
    if (m_regionPaths.contains(text))
        return {text};
    const QStringList names = regionNames(text);
    return names.isEmpty() ? QStringList() : m_regionPathsByName.value(names.constLast());
}

QList<int> ImportPreview::setRegion(const QList<int> &rows, const QString &path)
{
    const int column = regionColumn();
    if (column < 0)
        return {};
    QSet<int> chosen;
    QSet<QString> texts;
    for (int row : rows) {
        if (row < 0 || row >= m_rows.size())
            continue;
        chosen.insert(row);
        const QString text = value(row, column);
        if (!text.isEmpty())
            texts.insert(text);
    }
    QList<int> changed;
    for (int row = 0; row < m_rows.size(); ++row) {
        // Any row whose region text equals that of a chosen row gets the path too, so one choice
        // settles a name repeated across the sheet. Chosen rows with empty text add nothing to
        // match. The returned indices are preview rows.
        if (chosen.contains(row) || (!texts.isEmpty() && texts.contains(value(row, column)))) {
            setValue(row, column, path);
            changed << row;
        }
    }
    return changed;
}

void ImportPreview::clear()
{
    // Only one sheet's data is dropped; the definition, region tree and allowed salespersons are
    // not touched here.
    m_sheet = nullptr;
    m_columns.clear();
    m_sheetColumns.clear();
    m_rows.clear();
    m_edits.clear();
    m_problems.clear();
    m_problemCounts.clear();
    m_existing.clear();
    m_duplicates.clear();
}

void ImportPreview::build(const SheetTable &sheet, const QList<ImportColumn> &columns,
                          const std::function<void(double)> &progress)
{
    clear();
    m_sheet = &sheet;
    m_columns = columns;
    QList<int> mapped; // preview columns with a sheet column
    for (int c = 0; c < m_columns.size(); ++c) {
        // A column with no header, or whose header the sheet lacks, gets -1 and is never read from
        // the sheet.
        const int sheetColumn = m_columns.at(c).header.isEmpty() ? -1 : sheet.column(m_columns.at(c).header);
        m_sheetColumns << sheetColumn;
        if (sheetColumn >= 0)
            mapped << c;
    }
    // With no mapped column no row is kept, so the preview stays empty.
    if (mapped.isEmpty())
        return;
    m_rows.reserve(sheet.rowCount());
    for (int r = 0; r < sheet.rowCount(); ++r) {
        // Progress is reported every 4096 rows, as a fraction from 0 up to just below 1.
        if (progress && r % 4096 == 0)
            progress(double(r) / sheet.rowCount());
        // Sheets carry hundreds of formatted rows with nothing in them; a
        // row with nothing to write is no house or client.
        const bool blank = std::all_of(mapped.cbegin(), mapped.cend(), [&](int c) {
            // A cell is blank only if its trimmed text is empty and the sheet reported no problem
            // for it, so an unreadable cell keeps its row.
            return sheet.cell(r, m_sheetColumns.at(c)).trimmed().isEmpty()
                   && (!sheet.hasCellProblems() || sheet.cellProblem(r, m_sheetColumns.at(c)).isEmpty());
        });
        if (blank)
            continue;
        m_rows << r;
        for (int c : std::as_const(mapped))
            recheck(r, c);
    }
}

bool ImportPreview::hasMappedColumn() const
{
    return std::any_of(m_sheetColumns.cbegin(), m_sheetColumns.cend(), [](int c) { return c >= 0; });
}

int ImportPreview::sheetRowNumber(int row) const
{
    // Gives 0 for an index outside the preview or before any build.
    return m_sheet && row >= 0 && row < m_rows.size() ? m_sheet->sheetRowNumber(m_rows.at(row)) : 0;
}

QString ImportPreview::rawValue(int sheetRow, int column) const
{
    // A user's edit wins over the sheet cell, even when the edit is empty.
    const auto edit = m_edits.constFind(key(sheetRow, column));
    if (edit != m_edits.cend())
        return *edit;
    const int sheetColumn = m_sheetColumns.value(column, -1);
    return sheetColumn < 0 || !m_sheet ? QString() : m_sheet->cell(sheetRow, sheetColumn).toString();
}

QString ImportPreview::value(int row, int column) const
{
    // These bounds also catch the -1 that regionColumn returns when there is no region column.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    return normalized(*m_columns.at(column).field, rawValue(m_rows.at(row), column));
}

QStringList ImportPreview::rowValues(int row) const
{
    QStringList values;
    values.reserve(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        values << value(row, c);
    return values;
}

void ImportPreview::recheck(int sheetRow, int column)
{
    const quint64 k = key(sheetRow, column);
    const EditField &field = *m_columns.at(column).field;
    const QString value = normalized(field, rawValue(sheetRow, column));
    QString why;
    // A cell the sheet could not tell the value of stays bad until the
    // user types one: its empty text is no value the sheet holds.
    if (m_sheet && m_sheet->hasCellProblems() && !m_edits.contains(k))
        why = m_sheet->cellProblem(sheetRow, m_sheetColumns.value(column, -1));
    if (why.isEmpty())
        why = problemOf(*m_definition, field, value);
    // A region is one of the tree's nodes, or double-clicking it in the tree
    // would never list the record; a name that points at one node becomes
    // its path, as if typed.
    if (why.isEmpty() && !value.isEmpty() && !m_regionPaths.isEmpty() && m_definition->kind == RecordKind::House
        && field.column == Column::Region) {
        const QString path = regionPath(value, m_regionPaths, m_regionPathsByName, &why);
        // The resolved path is stored as an edit, so later reads return the path. Any lookup
        // problem has already been written into why.
        if (!path.isEmpty() && path != value)
            m_edits.insert(k, path);
    }
    if (why.isEmpty() && !value.isEmpty() && !m_allowedSalespersons.isEmpty()
        && field.column == m_definition->salespersonColumn && !m_allowedSalespersons.contains(value))
        why = QStringLiteral("不在您的数据范围内");
    // m_problemCounts counts problem cells per sheet row. A cell rechecked with the same problem
    // is not counted twice, and a row's entry goes at zero, so badRowCount is just the map's size.
    const bool had = m_problems.contains(k);
    if (why.isEmpty()) {
        if (had) {
            m_problems.remove(k);
            if (--m_problemCounts[sheetRow] <= 0)
                m_problemCounts.remove(sheetRow);
        }
        return;
    }
    m_problems.insert(k, why);
    if (!had)
        ++m_problemCounts[sheetRow];
}

void ImportPreview::setValue(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return;
    const int sheetRow = m_rows.at(row);
    // The edit is kept even when it equals the sheet's text. The duplicate mark is refreshed only
    // for columns that findExisting looked up.
    m_edits.insert(key(sheetRow, column), text);
    recheck(sheetRow, column);
    if (m_existing.contains(column))
        recheckDuplicate(sheetRow);
}

void ImportPreview::removeRows(QList<int> rows)
{
    // Removing from the highest index down keeps the indices still to be removed valid; duplicate
    // indices are dropped once sorted.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= m_rows.size())
            continue;
        const int sheetRow = m_rows.takeAt(row);
        m_duplicates.remove(sheetRow);
        // Problem cells are cleared only when the row had a count; its edits stay in m_edits.
        if (m_problemCounts.remove(sheetRow)) {
            for (int c = 0; c < m_columns.size(); ++c)
                m_problems.remove(key(sheetRow, c));
        }
    }
}

QString ImportPreview::problem(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_problems.value(key(m_rows.at(row), column));
}

bool ImportPreview::hasProblem(int row) const
{
    return row >= 0 && row < m_rows.size() && m_problemCounts.contains(m_rows.at(row));
}

int ImportPreview::badRowCount() const
{
    return int(m_problemCounts.size());
}

QList<ImportPreview::BadCell> ImportPreview::badCells(int limit) const
{
    QList<BadCell> cells;
    if (m_problemCounts.isEmpty())
        return cells;
    // Preview rows are walked in order, and the walk stops once limit cells are collected; a
    // negative limit means no limit.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (!m_problemCounts.contains(m_rows.at(row)))
            continue;
        for (int c = 0; c < m_columns.size(); ++c) {
            const QString why = problem(row, c);
            if (why.isEmpty())
                continue;
            if (limit >= 0 && cells.size() >= limit)
                return cells;
            cells.append({row, sheetRowNumber(row), m_columns.at(c).caption, value(row, c), why});
        }
    }
    return cells;
}

QList<int> ImportPreview::goodRows() const
{
    QList<int> rows;
    rows.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row) {
        if (!m_problemCounts.contains(m_rows.at(row)))
            rows << row;
    }
    return rows;
}

bool ImportPreview::existingValues(Database &db, const QString &table, const QString &column,
                                   const QStringList &values, QSet<QString> &found)
{
    QSqlQuery q(db.database());
    q.setForwardOnly(true);
    // Values go in batches of LookupBatch bound values. A failed batch ends the lookup with false,
    // leaving in found whatever was read before.
    for (qsizetype start = 0; start < values.size(); start += LookupBatch) {
        SqlFragment lookup(QStringLiteral("select distinct %1 from %2 where ").arg(column, table));
        lookup += SqlFragment::in(column, values.mid(start, LookupBatch));
        QString error;
        if (!db.tryQuery(lookup, q, &error)) {
            qWarning().noquote() << "looking up existing values of" << table << "failed:" << error;
            return false;
        }
        while (q.next())
            found.insert(q.value(0).toString());
        // finish frees the result before q runs the next batch.
        q.finish();
    }
    return true;
}

bool ImportPreview::findExisting(Database &db)
{
    // Results are gathered in a local map and replace m_existing only when every lookup succeeded;
    // after a failure no row is marked.
    m_existing.clear();
    m_duplicates.clear();
    QHash<int, QSet<QString>> found;
    const QStringList keys = duplicateKeyColumns(*m_definition);
    for (int c = 0; c < m_columns.size(); ++c) {
        // Only key columns with a sheet column are looked up, each distinct normalized value once.
        if (m_sheetColumns.at(c) < 0 || !keys.contains(m_columns.at(c).column()))
            continue;
        QSet<QString> wanted;
        for (int row = 0; row < m_rows.size(); ++row) {
            const QString v = value(row, c);
            if (!v.isEmpty())
                wanted.insert(v);
        }
        if (!existingValues(db, m_definition->table, m_columns.at(c).column(), QStringList(wanted.cbegin(), wanted.cend()),
                            found[c]))
            return false;
    }
    m_existing = found;
    // Marked once here, and again only for a row whose value is edited:
    // the preview's count must not walk every row after each edit.
    for (int sheetRow : std::as_const(m_rows))
        recheckDuplicate(sheetRow);
    return true;
}

bool ImportPreview::holdsExistingValue(int sheetRow, int column) const
{
    // The cell is compared in normalized form, the same form that was looked up.
    const QSet<QString> found = m_existing.value(column);
    return !found.isEmpty() && found.contains(normalized(*m_columns.at(column).field, rawValue(sheetRow, column)));
}

bool ImportPreview::holdsExistingValue(int sheetRow) const
{
    for (auto it = m_existing.cbegin(); it != m_existing.cend(); ++it) {
        if (holdsExistingValue(sheetRow, it.key()))
            return true;
    }
    return false;
}

QStringList ImportPreview::duplicateCaptions(int row) const
{
    QStringList captions;
    // Lists the key columns that made the row a duplicate, for telling the user.
    if (!isDuplicate(row))
        return captions;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_existing.contains(c) && holdsExistingValue(m_rows.at(row), c))
            captions << m_columns.at(c).caption;
    }
    return captions;
}

void ImportPreview::recheckDuplicate(int sheetRow)
{
    // m_duplicates holds sheet rows, so duplicateRowCount is the set's size and survives row
    // removal.
    if (holdsExistingValue(sheetRow))
        m_duplicates.insert(sheetRow);
    else
        m_duplicates.remove(sheetRow);
}

bool ImportPreview::isDuplicate(int row) const
{
    return row >= 0 && row < m_rows.size() && m_duplicates.contains(m_rows.at(row));
}

int ImportPreview::duplicateRowCount() const
{
    return int(m_duplicates.size());
}

} // namespace Quellon
