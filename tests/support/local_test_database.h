#pragma once

#include "db/database.h"
#include "support/test_env.h"

namespace kw::test {

// A fresh data folder with the local SQLite database "baza.sqlite" open and carrying the
// schema; the database is closed before the folder goes.
class LocalTestDatabase {
public:
    LocalTestDatabase() { openSqliteWithSchema(db(), dir_.file(QStringLiteral("baza.sqlite"))); }
    ~LocalTestDatabase() { db().Disconnect(); }
    LocalTestDatabase(const LocalTestDatabase&) = delete;
    LocalTestDatabase& operator=(const LocalTestDatabase&) = delete;

    QString file(const QString& name) const { return dir_.file(name); }
    // A postcode file of the data folder holding one postcode (digits only) and its town.
    void writePostcodeFile(const QString& postcode, const QString& town) const {
        writeFile(file(QStringLiteral("kody.ini")),
                  (QStringLiteral("[KODY_POCZTOWE]\n") + postcode + QLatin1Char('=') + town +
                   QLatin1Char('\n'))
                      .toUtf8());
    }

private:
    TempDataDir dir_;
};

} // namespace kw::test
