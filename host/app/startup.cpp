#include "startup.h"

#include <system_error>

#include "config.h"

namespace tallyfern {

Result<std::unique_ptr<DbState>> open_app_database(const std::filesystem::path& data_dir) {
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec) {
        return Error{"cannot create " + data_dir.string() + ": " + ec.message()};
    }
    auto opened = Db::open((data_dir / config::kDatabaseFile).string());
    if (!opened.ok()) return Error{opened.error()};
    return std::make_unique<DbState>(std::move(opened.value()));
}

}  // namespace tallyfern
