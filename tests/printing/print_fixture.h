#pragma once

#include "db/database.h"
#include "company/company_settings.h"

#include <QDate>
#include <QVariantMap>

namespace kw::test {

// Inserts a document into rachunki (or rachunki_tmp) with the given columns over a
// complete stored bill, and returns its id.
qint64 insertDocument(Database& db, const QVariantMap& columns = {}, const QString& suffix = {});
// Inserts an item line of a document; `columns` over a plain line of one piece.
qint64 insertLine(Database& db, qint64 documentId, const QVariantMap& columns = {},
                  const QString& suffix = {});

// Company settings as a fresh load with no stored record would give them.
CompanySettings defaultCompany();

} // namespace kw::test
