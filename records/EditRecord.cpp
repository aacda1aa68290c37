/*
 * Holds the values of a house or client under edit, keyed by lower-case column, and converts them
 * between the stored row, the window and what a save binds. clear() and load() set one value per
 * field according to its kind. boundValue() gives the saved form, and overlongField(), isBlank()
 * and the other checks read value() or boundValue(). The constructor clears with today's date, so
 * a new record starts with its defaults. For a house, load() sets the rent and sale boxes from the
 * transaction type text, and boundValue() rebuilds that text from the boxes.
 */
#include "EditRecord.h"

#include "Clock.h"
#include "DisplayFormat.h"
#include "SingleLineText.h"
#include "SqlDialect.h"
#include "StoredNames.h"

#include <QRegularExpression>

namespace Quellon {

namespace {
// Lower-casing makes column names match whatever case the definition or the database uses.
QString key(const QString &column)
{
    return column.toLower();
}

// A value that is already a QDate passes through as it is; anything else is parsed as a stored
// date.
QDate storedDate(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    return DisplayFormat::storedDate(stored).date();
}

// Prices that mean nothing for a house not for rent, or not for sale; load() zeroes them.
const QStringList RentPrices{QStringLiteral("F_zuPrice"), QStringLiteral("F_SJprice1")};
const QString RentUnit = QStringLiteral("F_dprice1");
const QStringList SalePrices{QStringLiteral("F_salePrice"), QStringLiteral("F_dprice2"), QStringLiteral("F_SJprice2")};
} // namespace

EditRecord::EditRecord(const RecordDefinition &definition) : m_definition(&definition)
{
    clear(Clock::today());
}

QVariant EditRecord::value(const QString &column) const
{
    return m_values.value(key(column));
}

void EditRecord::setValue(const QString &column, const QVariant &value)
{
    m_values.insert(key(column), value);
}

void EditRecord::clear(const QDate &today)
{
    m_values.clear();
    for (const EditField &f : m_definition->fields) {
        switch (f.kind) {
        case EditField::Number:
            // Every field gets a value of its kind's type, so value() never returns null for a
            // defined column.
            setValue(f.column, 0.0);
            break;
        case EditField::Flag:
            setValue(f.column, false);
            break;
        case EditField::EntryDate:
            setValue(f.column, today);
            break;
        case EditField::OptionalDate:
            setValue(f.column, QDate());
            break;
        default:
            setValue(f.column, QString());
            break;
        }
    }
    m_storedId = 0;
    m_storedLinkNumber = 0;
    m_storedSalesperson.clear();
}

void EditRecord::load(const QVariantMap &stored)
{
    QVariantMap byKey;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        byKey.insert(key(it.key()), it.value());
    const auto storedValue = [&](const QString &column) { return byKey.value(key(column)); };

    for (const EditField &f : m_definition->fields) {
        const QVariant v = storedValue(f.column);
        switch (f.kind) {
        case EditField::Number:
            setValue(f.column, v.toDouble());
            break;
        case EditField::Flag:
            // A flag counts as set when it converts to true or is stored as the text "-1".
            setValue(f.column, v.toBool() || v.toString() == QLatin1String("-1"));
            break;
        case EditField::EntryDate:
            setValue(f.column, storedDate(v));
            break;
        case EditField::OptionalDate: {
            const QDate d = storedDate(v);
            // The empty-date sentinel, or any date that displays as empty, becomes no date.
            setValue(f.column, SqlDialect::displaysAsEmpty(d) ? QDate() : d);
            break;
        }
        default:
            setValue(f.column, v.isNull() ? QString() : v.toString());
            break;
        }
    }
    if (m_definition->kind == RecordKind::House) {
        bool rent = false;
        bool sale = false;
        // Only a type that parses sets the boxes and clears the other side's prices; any other
        // type leaves boxes and prices as stored.
        if (TransactionType::parse(text(Column::TransactionType).trimmed(), &rent, &sale)) {
            setValue(Column::ForRent, rent);
            setValue(Column::ForSale, sale);
            if (!rent) {
                for (const QString &c : RentPrices)
                    setValue(c, 0.0);
                setValue(RentUnit, QString());
            }
            if (!sale) {
                for (const QString &c : SalePrices)
                    setValue(c, 0.0);
            }
        }
    }
    // Kept so a later save can tell which row, owner link and salesperson this record was loaded
    // from.
    m_storedId = storedValue(Column::Id).toLongLong();
    m_storedLinkNumber = storedValue(Column::LinkNumber).toLongLong();
    m_storedSalesperson = storedValue(m_definition->salespersonColumn).toString();
}

QVariant EditRecord::boundValue(const EditField &f) const
{
    const QVariant v = value(f.column);
    switch (f.kind) {
    case EditField::Number:
        return v.toDouble();
    case EditField::Flag:
        return v.toBool();
    case EditField::EntryDate:
        // A missing entry date is saved as today, while a missing optional date is saved as the
        // empty-date sentinel.
        return SqlDialect::dateValue(v.toDate().isValid() ? v.toDate() : Clock::today());
    case EditField::OptionalDate:
        return SqlDialect::dateValue(v.toDate().isValid() ? v.toDate() : SqlDialect::emptyDate());
    // Raw text is made single-line but keeps its surrounding spaces.
    case EditField::RawText:
        return SingleLineText::clean(v.toString());
    case EditField::Memo:
        return v.toString().trimmed();
    default:
        break;
    }
    // The transaction type is rebuilt from the boxes; with neither ticked, a null string is bound
    // instead of an empty one.
    if (m_definition->kind == RecordKind::House && f.column == Column::TransactionType) {
        const QString type = TransactionType::text(value(Column::ForRent).toBool(), value(Column::ForSale).toBool());
        return type.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(type);
    }
    return SingleLineText::clean(v.toString()).trimmed();
}

const EditField *EditRecord::overlongField() const
{
    for (const EditField &f : m_definition->fields) {
        // Only texts with a width are measured, on the bound value: with width 10, "  abcdefghij
        // " trims to 10 characters and fits.
        if (f.width > 0 && (f.kind == EditField::Text || f.kind == EditField::RawText || f.kind == EditField::Memo)
            && boundValue(f).toString().size() > f.width)
            return &f;
    }
    return nullptr;
}

const EditField *EditRecord::tooEarlyDate() const
{
    for (const EditField &f : m_definition->fields) {
        if (f.kind != EditField::EntryDate && f.kind != EditField::OptionalDate)
            continue;
        // The plain value is checked, because boundValue() would already have turned a missing
        // optional date into the sentinel.
        const QDate d = value(f.column).toDate();
        if (d.isValid() && SqlDialect::displaysAsEmpty(d))
            return &f;
    }
    return nullptr;
}

const EditField *EditRecord::negativeField() const
{
    // Areas are texts ("120", "85.5平米"): a leading minus sign of any
    // width makes them negative.
    static const QRegularExpression negativeText(QStringLiteral("^\\s*[-\\x{FF0D}\\x{2212}]\\s*[0-9\\x{FF10}-\\x{FF19}.]"));
    // Columns listed as non-negative but missing from the fields are skipped.
    for (const QString &column : m_definition->nonNegativeColumns) {
        const EditField *f = m_definition->field(column);
        if (!f)
            continue;
        const QVariant v = value(f->column);
        // Numbers are simply compared with 0. Texts match an ASCII, fullwidth or Unicode minus
        // sign followed by a digit or dot: "－85" and " -0.5" match, while "-" alone and "abc-5" do
        // not.
        const bool negative = f->kind == EditField::Number ? v.toDouble() < 0
                                                           : negativeText.match(v.toString()).hasMatch();
        if (negative)
            return f;
    }
    return nullptr;
}

bool EditRecord::isBlank() const
{
    const RecordDefinition &d = *m_definition;
    for (const EditField &f : d.fields) {
        // These are skipped because the window fills them in itself.
        if (f.kind == EditField::EntryDate || f.column == d.codeColumn || f.column == d.salespersonColumn)
            continue;
        const QVariant v = boundValue(f);
        switch (f.kind) {
        case EditField::Number:
            if (v.toDouble() != 0)
                return false;
            break;
        case EditField::Flag:
            if (v.toBool())
                return false;
            break;
        case EditField::OptionalDate:
            // The plain value is tested, since an optional date's bound value is always the
            // sentinel and never empty.
            if (value(f.column).toDate().isValid())
                return false;
            break;
        default:
            if (!v.toString().trimmed().isEmpty())
                return false;
            break;
        }
    }
    return true;
}

} // namespace Quellon
