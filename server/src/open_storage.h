// Opens the storage a --db value names: PostgreSQL for a postgresql:// URL, else an SQLite file.
#pragma once

#include <memory>
#include <string>

#include "storage.h"

namespace tallyfern::sync {

struct StorageOptions {
    std::size_t cache_bytes = 64 * 1024 * 1024;  // SQLite
    std::size_t pool_size = 32;                  // PostgreSQL
};

std::unique_ptr<Storage> open_storage(const std::string& db, const StorageOptions& options = {});

}  // namespace tallyfern::sync
