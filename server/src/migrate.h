// Copying a server's SQLite database into PostgreSQL: accounts, token digests and every change
// at its position, resumable, with the counts checked at the end.
#pragma once

#include <ostream>
#include <string>

namespace tallyfern::sync {

// Returns the exit status: 0 when the target holds everything the source does. Progress goes
// to `out`, problems to `err`. Positions and stamps are kept, so devices' cursors stay valid.
int migrate(const std::string& sqlite_path, const std::string& postgres_url, std::ostream& out,
            std::ostream& err);

}  // namespace tallyfern::sync
