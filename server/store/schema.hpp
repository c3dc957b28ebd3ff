#pragma once
// Every table of the service's database, created where missing.
#include "store/db.hpp"

namespace qv {

void createSchema(Db& db);

}  // namespace qv
