#include "fetch_allow_list.h"

#include <gtest/gtest.h>

#include "test_support.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

const SyncHosts kHosts{"sync.example.app", "tail.example"};

TEST(FetchAllowList, LetsThroughOnlyTheSyncServers) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        // The private network, over https on the default port.
        {"https://laptop.tailnet.tail.example/", true},
        {"https://laptop.tail.example", true},
        {"https://LapTop.Tailnet.TAIL.example/sync", true},
        {"https://laptop.tail.example:443/sync", true},
        {"https://my-box.a1.tail.example/a/b?c=d#e", true},
        {"https://laptop.tail.example:8443/", false},
        {"http://laptop.tail.example/", false},
        {"https://tail.example/", false},
        {"https://.tail.example/", false},
        {"https://a..tail.example/", false},
        {"https://eviltail.example/", false},
        {"https://laptop.tail.example.evil.com/", false},
        {"https://laptop.tail.example./", false},
        {"https://lap_top.tail.example/", false},
        {"https://a%2e.tail.example/", false},
        // The hosted endpoint, exactly, over https on the default port.
        {"https://sync.example.app", true},
        {"https://SYNC.Example.APP/sync", true},
        {"https://sync.example.app:443/", true},
        {"https://sync.example.app:8443/", false},
        {"https://a.sync.example.app/", false},
        {"https://sync.example.app./", false},
        {"http://sync.example.app/", false},
        // This machine, over http on any port.
        {"http://localhost:8080/sync", true},
        {"http://localhost", true},
        {"http://LOCALHOST:9/", true},
        {"http://127.0.0.1:1/", true},
        {"https://localhost/", false},
        {"https://127.0.0.1:8443/", false},
        {"http://localhost./", false},
        {"http://localhost.localdomain/", false},
        {"http://[::1]:8080/", false},
        {"http://127.0.0.2/", false},
        // Anything else.
        {"http://example.com/", false},
        {"https://example.com/", false},
        {"ftp://localhost/", false},
        {"file:///etc/passwd", false},
        {"ws://localhost:8080/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto checked = allow_fetch_url(c.url, kHosts);
        EXPECT_EQ(checked.ok(), c.allowed) << error_text(checked);
        if (!c.allowed && !checked.ok()) {
            EXPECT_TRUE(checked.error().starts_with("This server is not allowed: "))
                << checked.error();
        }
    }
}

TEST(FetchAllowList, NamesTheRefusedServerWithoutItsPath) {
    EXPECT_EQ(error_text(allow_fetch_url("https://Laptop.tail.example:8443/x?token=1", kHosts)),
              "This server is not allowed: https://laptop.tail.example:8443");
    EXPECT_EQ(error_text(allow_fetch_url("http://example.com/secret", kHosts)),
              "This server is not allowed: http://example.com");
}

TEST(FetchAllowList, RefusesUserInfoWithoutRepeatingIt) {
    for (const char* url :
         {"https://me:hunter2@laptop.tail.example/", "https://me@sync.example.app/",
          "http://:hunter2@localhost:8080/", "https://laptop.tail.example;hunter2@localhost/"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(error_text(allow_fetch_url(url, kHosts)),
                  "URLs with a user name or password are not allowed");
    }
}

TEST(FetchAllowList, RefusesWhatIsNotAUrl) {
    using namespace std::string_literals;
    for (const std::string& url :
         {""s, "localhost:8080"s, "http://local host/"s, "http://localhost:65536/"s,
          "http:localhost"s, "http://localhost\0.evil.com/"s, "sync.example.app"s}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(error_text(allow_fetch_url(url, kHosts)), "This URL is not valid");
    }
}

TEST(FetchAllowList, ConfiguredHostsComeFromTheBuild) {
    const SyncHosts hosts = configured_sync_hosts();
    EXPECT_FALSE(hosts.hosted_sync_host.empty());
    EXPECT_FALSE(hosts.private_network_domain.empty());
    EXPECT_TRUE(allow_fetch_url("https://" + hosts.hosted_sync_host + "/sync", hosts).ok());
    EXPECT_TRUE(
        allow_fetch_url("https://box.net1." + hosts.private_network_domain + "/", hosts).ok());
}

}  // namespace
