/*
 * Checks the filter for links and the open_url command that uses it. The filter is first tried
 * alone on a table of links. The command is then registered with a lambda as its launcher, which
 * shows which links are handed over and that a launcher's error reaches the caller word for word.
 */
#include "url_opener.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;

// The scheme is matched without regard to case and must start at the first character, so a leading
// space or colon is refused, and so are near misses such as httpx and 1http. A space or line break
// further on is refused too, while characters beyond ASCII pass.
TEST(UrlOpener, HandsOverOnlyWebAndMailLinks) {
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.com/a?b=c#d", true},
        {"http://localhost:8080/", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"Http://example.com", true},
        {"mailto:someone@example.com", true},
        {"MAILTO:someone@example.com?subject=Hi%20there", true},
        {"https://例え.jp/パス", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"tallyfern://page/abc", false},
        {"ftp://example.com/", false},
        {"smb://server/share", false},
        {"httpx://example.com", false},
        {"https", false},
        {"", false},
        {"example.com", false},
        {"//example.com", false},
        {":https://example.com", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {"1http://example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(check_openable_url(c.url).ok(), c.opens);
    }
}

TEST(UrlOpener, CommandLaunchesCheckedLinksOnly) {
    std::vector<std::string> launched;
    CommandTable table;
    // The launcher writes through a reference, so the list is declared before the table and
    // outlives it.
    register_url_commands(table, [&launched](const std::string& url) -> Status {
        launched.push_back(url);
        return Done{};
    });
    EXPECT_EQ(table.runs("open_url"), Runs::on_main_thread);
    auto opened = table.call("open_url", {{"url", "mailto:a@example.com"}});
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened.value(), json(nullptr));

    const struct {
        json args;
        const char* error;
    } refused[] = {
        {{{"url", "file:///etc/passwd"}}, "Only http, https and mailto links can be opened"},
        {json::object(), "invalid arguments for open_url: missing \"url\""},
        {{{"url", 5}}, "invalid arguments for open_url: \"url\" must be text"},
        {json("https://example.com"), "invalid arguments for open_url: expected an object"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args.dump());
        EXPECT_EQ(error_text(table.call("open_url", c.args)), c.error);
    }
    // Compared after the refused calls, so the single entry proves that none of them got as far as
    // the launcher.
    EXPECT_EQ(launched, std::vector<std::string>{"mailto:a@example.com"});
}

TEST(UrlOpener, LauncherFailureReachesTheCaller) {
    CommandTable table;
    // The link used below passes the filter, so the error can come only from this launcher.
    register_url_commands(table, [](const std::string&) -> Status {
        return Error{"Could not open the link: no handler"};
    });
    EXPECT_EQ(error_text(table.call("open_url", {{"url", "https://example.com"}})),
              "Could not open the link: no handler");
}

}  // namespace
