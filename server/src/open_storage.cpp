/*
 * Picks the storage backend from the prefix of the db value, and hands each backend only the
 * option it uses.
 */
#include "open_storage.h"

#include "postgres_storage.h"
#include "sqlite_storage.h"

namespace tallyfern::sync {

std::unique_ptr<Storage> open_storage(const std::string& db, const StorageOptions& options) {
    if (is_postgres_url(db)) return std::make_unique<PostgresStorage>(db, options.pool_size);
    return std::make_unique<SqliteStorage>(db, options.cache_bytes);
}

}  // namespace tallyfern::sync
