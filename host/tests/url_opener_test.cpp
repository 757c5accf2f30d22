#include "url_opener.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace {

using nlohmann::json;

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
    const UrlLauncher launch = [&launched](const std::string& url) -> Status {
        launched.push_back(url);
        return Done{};
    };
    auto opened = open_url({{"url", "mailto:a@example.com"}}, launch);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened.value(), json(nullptr));

    EXPECT_EQ(error_text(open_url({{"url", "file:///etc/passwd"}}, launch)),
              "Only http, https and mailto links can be opened");
    for (const json& args : {json::object(), json{{"url", 5}}, json("https://example.com")}) {
        SCOPED_TRACE(args.dump());
        EXPECT_EQ(error_text(open_url(args, launch)),
                  "invalid arguments for open_url: \"url\" must be text");
    }
    EXPECT_EQ(launched, std::vector<std::string>{"mailto:a@example.com"});
}

TEST(UrlOpener, LauncherFailureReachesTheCaller) {
    const UrlLauncher failing = [](const std::string&) -> Status {
        return Error{"Could not open the link: no handler"};
    };
    EXPECT_EQ(error_text(open_url({{"url", "https://example.com"}}, failing)),
              "Could not open the link: no handler");
}

}  // namespace
