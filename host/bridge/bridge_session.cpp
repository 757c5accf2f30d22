/*
 * Reads requests on the calling thread, answers unreadable ones there and posts the rest to a
 * worker pool; both paths write through one locked function, so reply lines do not interleave.
 */
#include "bridge_session.h"

#include <mutex>
#include <string>

#include "bridge_protocol.h"
#include "worker_pool.h"

namespace tallyfern::bridge {

void serve_lines(std::istream& in, std::ostream& out, const core::CommandTable& table,
                 std::size_t threads) {
    in.tie(nullptr);
    std::mutex out_mutex;
    const auto write_line = [&](const std::string& line) {
        std::lock_guard lock(out_mutex);
        out << line << std::flush;
    };

    // Declared after the mutex and the writer so that it is destroyed before them: posted jobs use
    // both by reference.
    core::WorkerPool pool(threads);
    std::string line;
    while (std::getline(in, line)) {
        auto request = parse_request_line(line);
        if (!request.call.ok()) {
            write_line(format_reply_line(request.id, core::Error{request.call.error()}));
            continue;
        }
        pool.post([&table, &write_line, request = std::move(request)] {
            const auto& call = request.call.value();
            write_line(format_reply_line(request.id, table.call_text(call.cmd, call.args)));
        });
    }
}

}  // namespace tallyfern::bridge
