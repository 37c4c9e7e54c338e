#pragma once

#include "db/database.h"
#include "documents/bill_draft.h"
#include "documents/company_numbering.h"

#include <QStringList>

namespace kw::test {

// A new bill as the bill editor holds it before "Zapisz": opened on `today`, a buyer
// typed by hand (name, address, postcode, city) and one line of each name at `price`.
inline BillDraft TypedBill(const QDate& today, const QStringList& buyer, const QStringList& lines,
                           double price) {
    BillDraft draft;
    draft.open(db(), -1, QStringLiteral("RA"), QString(), today,
               CompanyNumberingRules(companySettings()));
    draft.buyer.name = buyer.value(0);
    draft.buyer.address = buyer.value(1);
    draft.buyer.postcode = buyer.value(2);
    draft.buyer.city = buyer.value(3);
    for (const QString& name : lines) {
        BillLine line;
        line.name = name;
        line.quantity = 1;
        line.basePrice = price;
        draft.addLine(line);
    }
    return draft;
}

} // namespace kw::test
