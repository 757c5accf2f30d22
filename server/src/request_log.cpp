#include "request_log.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace tallyfern::sync {
namespace {

constexpr std::size_t kMaxLoggedPath = 80;

std::string utc_now() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// One fputs per line: stderr is unbuffered, so lines from different threads do not mix.
void write_line(const std::string& line) { std::fputs(line.c_str(), stderr); }

std::string printable(std::string_view text) {
    std::string safe;
    for (char c : text.substr(0, kMaxLoggedPath)) safe.push_back(c > ' ' && c < 0x7F ? c : '?');
    if (text.size() > kMaxLoggedPath) safe.append("...");
    return safe.empty() ? "-" : safe;
}

// The path of a request target as it may appear in a log line: no query, which could carry
// anything, and nothing that could fake a line of its own.
std::string loggable_path(std::string_view target) {
    return printable(target.substr(0, target.find('?')));
}

}  // namespace

void log_request(std::string_view method, std::string_view target, int status,
                 std::chrono::steady_clock::duration took) {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1fms", static_cast<double>(micros) / 1000.0);
    write_line(utc_now() + " " + printable(method) + " " + loggable_path(target) + " " +
               std::to_string(status) + " " + duration + "\n");
}

void log_failure(std::string_view what) {
    write_line(utc_now() + " error: " + std::string(what) + "\n");
}

}  // namespace tallyfern::sync
