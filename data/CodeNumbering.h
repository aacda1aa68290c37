#pragma once

#include "SqlFragment.h"

#include <QString>

namespace Quellon {

class Database;

// Record codes such as a house's F_code: the largest code in use, counted on
// by one, keeping its prefix and the width of its counter.
class CodeNumbering
{
public:
    explicit CodeNumbering(Database &db) : m_db(db) {}

    // The code after the first code the statement yields (largest first)
    // that ends in `digits` digits; codes that do not, such as "K0000001"
    // or a word typed as a code, are passed over, so one of them never
    // stops the numbering for everyone. With no such code the counter
    // starts at 1. *ok is false when the read fails.
    QString next(const SqlFragment &codesDescending, int digits, bool *ok = nullptr);
    // The code after maxCode, counting on its last `digits` characters.
    // *ok is false when they are not all digits (the result then repeats
    // the prefix and the old counter).
    static QString after(const QString &maxCode, int digits, bool *ok = nullptr);
    // Whether a code ends in `digits` digits, so that after() counts on it.
    static bool endsInCounter(const QString &code, int digits);

private:
    Database &m_db;
};

} // namespace Quellon
