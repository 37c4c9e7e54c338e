/*
 * Shared database helpers for tests. EmptyDatabase::open connects a back-end on its own uniquely
 * named connection. rowsOf reads query results as value lists, and createSchemaForMode builds the
 * schema matching the database's mode. addBackendRows declares the "backend" data column in a
 * `_data` slot, and currentBackend reads the current row's value from it.
 */
#include "db_fixture.h"

#include "db/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

namespace kw::test {

bool EmptyDatabase::open(Backend backend) {
    // A UUID makes the connection name unique, so several EmptyDatabase objects never share a Qt
    // connection.
    db_ = std::make_unique<Database>(QStringLiteral("kwtest_") +
                                     QUuid::createUuid().toString(QUuid::Id128));
    ConnectionSettings settings;
    if (backend == Backend::Postgres) {
        if (!testPgServer())
            return false;
        pg_.emplace();
        settings = pg_->settings();
    } else {
        settings.sqliteFile = dir_.file(QStringLiteral("baza.sqlite"));
    }
    // False is kept for a missing server; any other open failure throws with the database's last
    // error.
    if (!db_->open(settings))
        throw std::runtime_error(db_->lastError().toStdString());
    if (backend == Backend::Postgres)
        ensurePostgres(*db_);
    return true;
}

QList<QVariantList> rowsOf(Database& db, const QString& sql, const QVariantList& params) {
    QSqlQuery query = db.OpenQuery(sql, params);
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        rows << row;
    }
    return rows;
}

void createSchemaForMode(Database& db) {
    if (db.serverMode())
        CreateServerSchema(db);
    else
        CreateLocalSchema(db);
}

void addBackendRows() {
    QTest::addColumn<int>("backend");
    QTest::newRow("sqlite") << int(Backend::Sqlite);
    QTest::newRow("postgres") << int(Backend::Postgres);
}

Backend currentBackend() {
    // qData returns a pointer to the row's int. The slot's data must declare the "backend" column
    // with addBackendRows.
    return Backend(*static_cast<int*>(QTest::qData("backend", QMetaType::Int)));
}

} // namespace kw::test
