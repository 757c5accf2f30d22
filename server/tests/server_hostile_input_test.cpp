#include <gtest/gtest.h>

#include "support/running_server.h"

namespace {

using namespace sync_test;
using nlohmann::json;

struct RawCase {
    const char* what;
    std::string request;
    int status;
    const char* reason;
};

std::string post(std::string_view token, std::string_view content_type, std::string_view body,
                 std::string_view extra_headers = "") {
    std::string request =
        "POST /sync HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + std::string(token) + "\r\n";
    if (!content_type.empty()) request += "Content-Type: " + std::string(content_type) + "\r\n";
    request += std::string(extra_headers);
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
    return request;
}

TEST(ServerHostileInput, EveryBadRequestGetsAnErrorAndNothingIsStored) {
    RunningServer server;
    std::string token = server.token();
    std::string body = sync_body(std::nullopt, json::array({change(stamp(1700000000000, 0))}));
    std::string auth = "Authorization: Bearer " + token + "\r\n";
    std::string json_type = "Content-Type: application/json\r\n";
    std::string many_headers;
    for (int i = 0; i < 2000; ++i) many_headers += "X-Filler-" + std::to_string(i) + ": abc\r\n";

    const RawCase cases[] = {
        {"not HTTP", "HELLO THERE\r\n\r\n", 400, "bad_request"},
        {"binary garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), 400,
         "bad_request"},
        {"one huge header",
         "POST /sync HTTP/1.1\r\nX-Big: " + std::string(100000, 'a') + "\r\n\r\n", 431,
         "header_too_large"},
        {"too many headers", "POST /sync HTTP/1.1\r\n" + many_headers + "\r\n", 431,
         "header_too_large"},
        {"huge target", "POST /" + std::string(50000, 's') + " HTTP/1.1\r\n\r\n", 431,
         "header_too_large"},
        {"other path",
         "POST /other HTTP/1.1\r\n" + auth + json_type +
             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
         404, "not_found"},
        {"path with trailing slash",
         "POST /sync/ HTTP/1.1\r\n" + auth + json_type + "Content-Length: 2\r\n\r\n{}", 404,
         "not_found"},
        {"GET", "GET /sync HTTP/1.1\r\n" + auth + "\r\n", 405, "method_not_allowed"},
        {"PUT with a body",
         "PUT /sync HTTP/1.1\r\n" + auth + json_type +
             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
         405, "method_not_allowed"},
        {"text content type", post(token, "text/plain", body), 415, "unsupported_media_type"},
        {"form content type", post(token, "application/x-www-form-urlencoded", body), 415,
         "unsupported_media_type"},
        {"no content type", post(token, "", body), 415, "unsupported_media_type"},
        {"json-ish type", post(token, "application/jsonp", body), 415, "unsupported_media_type"},
        {"truncated body",
         "POST /sync HTTP/1.1\r\n" + auth + json_type +
             "Content-Length: " + std::to_string(body.size() + 100) + "\r\n\r\n" + body,
         400, "bad_request"},
        {"broken chunks",
         "POST /sync HTTP/1.1\r\n" + auth + json_type + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" +
             body + "\r\n0\r\n\r\n",
         400, "bad_request"},
        {"length not a number",
         "POST /sync HTTP/1.1\r\n" + auth + json_type + "Content-Length: lots\r\n\r\n" + body, 400,
         "bad_request"},
        {"two different lengths",
         "POST /sync HTTP/1.1\r\n" + auth + json_type + "Content-Length: " +
             std::to_string(body.size()) + "\r\nContent-Length: 3\r\n\r\n" + body,
         400, "bad_request"},
        {"NUL in a header", "POST /sync HTTP/1.1\r\nX-A: a" + std::string(1, '\0') + "b\r\n\r\n",
         400, "bad_request"},
        {"bad JSON", post(token, "application/json", "{\"cursor\":null,\"changes\":[{]}"), 400,
         "invalid_json"},
        {"JSON of another shape", post(token, "application/json", R"({"cursor":null})"), 400,
         "invalid_request"},
        {"deep nesting",
         post(token, "application/json",
              R"({"cursor":null,"changes":)" + std::string(50000, '[') + std::string(50000, ']') +
                  "}"),
         400, "invalid_change"},
    };
    for (const RawCase& c : cases) {
        HttpReply reply = raw_exchange(server.port(), c.request);
        EXPECT_EQ(reply.status, c.status) << c.what;
        EXPECT_EQ(reply.reason(), c.reason) << c.what;
    }
    EXPECT_TRUE(server.stored_stamps(token).empty());
    // And the server still works.
    EXPECT_EQ(raw_exchange(server.port(), post(token, "application/json", body)).status, 200);
}

TEST(ServerHostileInput, SilentConnectionsAreClosedAfterTheTimeout) {
    tallyfern::sync::ServerOptions options = loopback_options();
    options.limits.timeout = std::chrono::seconds(1);
    RunningServer server(options);
    // Connected and then nothing: the server hangs up without an answer.
    HttpReply reply = raw_exchange(server.port(), "", false);
    EXPECT_EQ(reply.status, 0);
}

}  // namespace
