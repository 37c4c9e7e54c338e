#include "db/schema.h"

#include "db/database.h"

namespace kw {

void CreateLocalSchema(Database&) {}
void CreateServerSchema(Database&) {}
void UpgradeSchema(Database&, bool) {}

} // namespace kw
