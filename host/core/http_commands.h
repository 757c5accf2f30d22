// The interface's outbound HTTP: http_fetch and http_fetch_cancel.
#pragma once

#include <cstddef>

#include "command_table.h"
#include "fetch_allow_list.h"
#include "http_client.h"
#include "running_requests.h"

namespace tallyfern::core {

struct FetchSettings {
    SyncHosts hosts = configured_sync_hosts();
    std::size_t max_response_bytes = kMaxResponseBytes;
};

// http_fetch {"id", "url", "method", "headers"?, "body"?, "timeoutMs"} answers
// {"status", "ok", "body"}; http_fetch_cancel {"id"} makes the running fetch with that id fail
// with "Request cancelled". `running` must outlive `table`.
void register_http_commands(CommandTable& table, RunningRequests& running,
                            FetchSettings settings = {});

}  // namespace tallyfern::core
