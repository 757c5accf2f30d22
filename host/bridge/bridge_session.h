// Serves the command table over a pair of streams, one request and one reply a line.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>

#include "command_table.h"

namespace tallyfern::bridge {

// Answers each line of `in` with one line on `out`, flushed at once. Commands run on a pool
// of `threads` workers, so replies to lines sent together may come back in any order.
// Returns at end of input once every reply is written. Unties `in` from any output stream:
// a tied flush would write outside the reply lock.
void serve_lines(std::istream& in, std::ostream& out, const core::CommandTable& table,
                 std::size_t threads);

}  // namespace tallyfern::bridge
