// The schema check of a received store: the tables the viewer reads must be plain tables.
// A trigger on one of them, a view or virtual table in the place of one, or a generated or
// hidden column in one would run the store's own SQL while the viewer reads it (a generated
// column can build a value of gigabytes from a 20 KB file). Such a store is refused.
#pragma once

#include <string>

namespace qn {

class CppSQLite3DB;

// "" when the open store's schema may be read; else the message for the user, naming the
// first object refused (its name with control characters escaped), or saying that the schema
// could not be read: a check that cannot read refuses the store. Takes the lock.
std::string RefusedSchemaReason(CppSQLite3DB& db);

}  // namespace qn
