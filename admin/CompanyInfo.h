#pragma once

#include "Outcome.h"

#include <QString>
#include <QUrl>

namespace Quellon {

class Database;

// The agency's own name, address and contacts, kept in the one row of
// SysInfo.
struct CompanyInfo
{
    QString name;        // F_Code
    QString address;     // F_Name
    QString manager;     // F_Manager
    QString phone;       // F_Phone
    QString mobile;      // F_HandPhone
    QString homePage;    // F_Homepage
    QString email;       // F_Email
    QString legalPerson; // F_Enroler
    QString profile;     // F_Mem, up to ProfileLength characters

    static constexpr int ProfileLength = 255;

    // The members in the order of their columns (and of the window's
    // fields), the profile last.
    using Member = QString CompanyInfo::*;
    static constexpr Member Members[] = {&CompanyInfo::name,     &CompanyInfo::address, &CompanyInfo::manager,
                                         &CompanyInfo::phone,    &CompanyInfo::mobile,  &CompanyInfo::homePage,
                                         &CompanyInfo::email,    &CompanyInfo::legalPerson, &CompanyInfo::profile};

    bool operator==(const CompanyInfo &) const = default;

    // The row as stored; empty texts where there is none. False (reported)
    // when it cannot be read.
    static bool load(Database &db, CompanyInfo *info);
    // Writes every value trimmed, in one statement over the row (one is
    // made when the table has none). False (reported) when it fails.
    static Outcome save(Database &db, const CompanyInfo &info);

    // What a double click on the home page opens: the text with "http://"
    // in front unless it names its own scheme; invalid for an empty text.
    static QUrl homePageUrl(const QString &text);
    // A plain address of letters, digits, "-", ".", "_" and one at sign,
    // with a name before it and a dotted domain after it.
    static bool isValidEmail(const QString &text);
    // "mailto:address?subject"; invalid for an address that is not valid.
    static QUrl mailUrl(const QString &text);
};

} // namespace Quellon
