#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace Quellon {

// A named source of rows for a report ("DDSmain", "DDSdetail2", ...), read
// forward, a pass at a time. The program supplies every dataset a report
// reads, so the operator's data scope and masking hold in every printout:
// a template names datasets and fields, never a statement.
//
// A report is laid out on a thread of its own: open() and next() are called
// on that thread, so an implementation reads through a connection it makes
// there, never through the user-interface thread's one.
class ReportDataset
{
public:
    enum class Rows {
        All,     // every row of the list
        Current, // only the row current in the window (the "当前…" reports)
    };

    virtual ~ReportDataset() = default;

    virtual QString name() const = 0;
    // The stored column names, in the dataset's order; known before open().
    virtual QStringList fields() const = 0;
    // The Chinese title of a field for the designer's picker; the name
    // itself when there is none.
    virtual QString title(const QString &field) const { return field; }

    // Starts a pass before the first row. master is the row the pass
    // belongs to (a detail dataset's house or client, positioned on its
    // current row) or null for a dataset of its own rows. False with
    // errorText() when the rows cannot be read.
    virtual bool open(Rows rows, const ReportDataset *master) = 0;
    // Steps to the next row; false after the last one or on an error
    // (then errorText() is set).
    virtual bool next() = 0;
    // The current row's value of a column (an index into fields()); the
    // value as the program shows it is the layout's business (formats, the
    // empty-date sentinel), masking is already applied.
    virtual QVariant value(int column) const = 0;
    // Chinese, for the user; empty when nothing failed.
    virtual QString errorText() const { return {}; }

    // The column of a field name, without regard to letter case; -1 if none.
    int indexOf(const QString &field) const
    {
        const QStringList names = fields();
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).compare(field, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    QVariant value(const QString &field) const
    {
        const int column = indexOf(field);
        return column < 0 ? QVariant() : value(column);
    }
};

} // namespace Quellon
