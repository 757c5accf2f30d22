// Which servers the interface may fetch from: the sync servers that the settings accept.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "result.h"

struct Curl_URL;

namespace tallyfern::core {

// The two build-time values that name the reachable servers.
struct SyncHosts {
    std::string hosted_sync_host;        // reached over https on the default port
    std::string private_network_domain;  // its hosts over https on the default port
};

// The values this build was configured with.
SyncHosts configured_sync_hosts();

// A URL parsed once, so that the allow-list and the request agree on the host.
class AllowedUrl {
  public:
    Curl_URL* handle() const { return handle_.get(); }
    // http to this machine: never sent through a proxy, the bearer token would travel in clear.
    bool loopback() const { return loopback_; }

  private:
    struct Free {
        void operator()(Curl_URL* handle) const;
    };
    AllowedUrl(Curl_URL* handle, bool loopback) : handle_(handle), loopback_(loopback) {}
    friend Result<AllowedUrl> allow_fetch_url(std::string_view, const SyncHosts&);

    std::unique_ptr<Curl_URL, Free> handle_;
    bool loopback_;
};

// Accepts https to the hosted sync host or to a host under the private network's domain, both on
// the default port, and http to "localhost" or "127.0.0.1" on any port. Anything else, and any
// URL with a user name or password, is refused before a connection is made.
Result<AllowedUrl> allow_fetch_url(std::string_view url, const SyncHosts& hosts);

}  // namespace tallyfern::core
