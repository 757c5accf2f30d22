/*
 * Provides the containment test and the whole-file read and write that the page's file commands
 * rely on. Failures come back as results with a message naming the path.
 */
#include "files.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace tallyfern::app {

namespace fs = std::filesystem;

namespace {

// A backup of years of work stays far below this; anything larger is not one of ours.
constexpr std::uintmax_t kMaxReadBytes = 256u << 20;

}  // namespace

// For the folder /a/b, /a/b/c gives "c" and passes, /a/x gives "../x" and /a/b itself gives ".";
// both fail. An empty result means no relative path exists, as between an absolute and a relative
// one.
bool inside(const fs::path& folder, const fs::path& path) {
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

core::Result<std::string> read_file(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) return core::Error{"Could not read " + path.string() + ": " + error.message()};
    // Checked before anything is loaded, so an oversized file costs no memory.
    if (size > kMaxReadBytes) {
        return core::Error{"Could not read " + path.string() + ": it is larger than 256 MiB"};
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad() || !in.is_open()) return core::Error{"Could not read " + path.string()};
    return bytes;
}

core::Status write_file(const fs::path& path, const std::string& bytes) {
    const auto failed = [&](const std::string& why) {
        return core::Error{"Could not write " + path.string() + ": " + why};
    };
    std::error_code error;
    if (fs::is_directory(path, error)) return failed("it is a folder");
    fs::create_directories(path.parent_path(), error);
    if (error) return failed(error.message());
    fs::path part = path;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, which can still fail on a full disk, so the stream
        // is tested only afterwards.
        out.close();
        if (!out) {
            fs::remove(part, error);
            return failed("the file could not be written");
        }
    }
    fs::rename(part, path, error);
    if (error) {
        // A separate code keeps the rename's error for the message below.
        std::error_code ignored;
        fs::remove(part, ignored);
        return failed(error.message());
    }
    return core::Done{};
}

}  // namespace tallyfern::app
