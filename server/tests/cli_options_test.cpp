/*
 * Checks how command-line arguments become a typed command or a usage error. The helpers at the
 * top unwrap the nested variants: parse gives the raw result, error_of reduces it to a message,
 * and serve expects a valid serve command. The tests then cover defaults, both option spellings,
 * the rule on plain HTTP, rejected input and the token commands.
 */
#include "cli_options.h"

#include <gtest/gtest.h>

namespace {

using namespace tallyfern::sync;

std::variant<Command, UsageError> parse(std::vector<std::string_view> args) {
    return parse_command_line(args);
}

// Gives the empty string when parsing succeeds, so comparing the result with "" tells whether the
// arguments were refused.
std::string error_of(std::vector<std::string_view> args) {
    auto parsed = parse(std::move(args));
    auto* error = std::get_if<UsageError>(&parsed);
    return error ? error->message : "";
}

// Adds the word "serve" itself, so callers pass the options alone. If parsing fails, the
// expectation records the message and execution goes on; std::get then throws
// std::bad_variant_access, which ends the test as failed.
ServeCommand serve(std::vector<std::string_view> args) {
    args.insert(args.begin(), "serve");
    auto parsed = parse(args);
    EXPECT_TRUE(std::holds_alternative<Command>(parsed)) << error_of(args);
    return std::get<ServeCommand>(std::get<Command>(parsed));
}

TEST(CliOptions, ServeDefaults) {
    ServeCommand command = serve({"--db", "x.db"});
    EXPECT_EQ(command.db_path, "x.db");
    EXPECT_EQ(command.server.listen, "127.0.0.1");
    EXPECT_EQ(command.server.port, 8080);
    EXPECT_FALSE(command.server.tls);
    EXPECT_EQ(command.server.limits.max_body_bytes, 8u * 1024 * 1024);
    EXPECT_EQ(command.server.rules.max_change_bytes, 4u * 1024 * 1024);
    // The margin is kept in milliseconds: 24 * 60 * 60 * 1000 is one day.
    EXPECT_EQ(command.server.rules.clock_margin_ms, 86'400'000);
    EXPECT_FALSE(command.server.limits.log_requests);
}

// Mixes "--name=value" with "--name value" in one call, so a value taken from the wrong argument
// would upset the options after it. The port, body size, change size and margin all differ from
// the values in ServeDefaults, so an ignored option would show.
TEST(CliOptions, ServeOptionsInBothSpellings) {
    ServeCommand command = serve({"--db=x.db",
                                  "--listen",
                                  "::1",
                                  "--port=9000",
                                  "--max-body",
                                  "2MiB",
                                  "--max-change=512KiB",
                                  "--max-header",
                                  "4096",
                                  "--clock-margin",
                                  "60",
                                  "--timeout",
                                  "5",
                                  "--head-timeout",
                                  "2",
                                  "--max-connections",
                                  "10",
                                  "--max-per-address",
                                  "4",
                                  "--cache",
                                  "8MiB",
                                  "--pool",
                                  "5",
                                  "--threads",
                                  "3",
                                  "--log-requests"});
    EXPECT_EQ(command.server.listen, "::1");
    EXPECT_EQ(command.server.port, 9000);
    EXPECT_EQ(command.server.limits.max_body_bytes, 2u * 1024 * 1024);
    // The unit is binary: 512KiB is 512 * 1024 = 524288 bytes.
    EXPECT_EQ(command.server.rules.max_change_bytes, 512u * 1024);
    EXPECT_EQ(command.server.limits.max_header_bytes, 4096u);
    // The option is given in seconds and stored in milliseconds, so 60 becomes 60'000.
    EXPECT_EQ(command.server.rules.clock_margin_ms, 60'000);
    EXPECT_EQ(command.server.limits.timeout, std::chrono::seconds(5));
    EXPECT_EQ(command.server.limits.head_timeout, std::chrono::seconds(2));
    EXPECT_EQ(command.server.connections.total, 10u);
    EXPECT_EQ(command.server.connections.per_address, 4u);
    EXPECT_EQ(command.storage.cache_bytes, 8u * 1024 * 1024);
    EXPECT_EQ(command.storage.pool_size, 5u);
    EXPECT_EQ(command.server.threads, 3u);
    EXPECT_TRUE(command.server.limits.log_requests);
}

TEST(CliOptions, PlainHttpOnlyOnLoopbackUnlessBehindATlsProxy) {
    EXPECT_EQ(serve({"--db", "x", "--listen", "localhost"}).server.listen, "localhost");
    EXPECT_EQ(serve({"--db", "x", "--listen", "127.0.0.2"}).server.listen, "127.0.0.2");
    EXPECT_NE(error_of({"serve", "--db", "x", "--listen", "0.0.0.0"}).find("refusing plain HTTP"),
              std::string::npos);
    EXPECT_NE(error_of({"serve", "--db", "x", "--listen", "::"}), "");
    EXPECT_TRUE(
        serve({"--db", "x", "--listen", "0.0.0.0", "--behind-tls-proxy"}).server.behind_tls_proxy);
    ServeCommand tls =
        serve({"--db", "x", "--listen", "0.0.0.0", "--tls-cert", "c.pem", "--tls-key", "k.pem"});
    // This must be an ASSERT: the next lines reach through `tls`, which must not happen when it is
    // unset.
    ASSERT_TRUE(tls.server.tls);
    EXPECT_EQ(tls.server.tls->certificate_chain, "c.pem");
    EXPECT_EQ(tls.server.tls->private_key, "k.pem");
}

TEST(CliOptions, UsageErrors) {
    // Most cases are a valid command with one thing wrong: 65536 is one past the highest port,
    // "80x" has trailing text, and a certificate comes without its key. Keep new cases to a single
    // mistake, because the loop checks only that there is some error and would not notice a
    // refusal for another reason.
    const std::vector<std::vector<std::string_view>> bad = {
        {},
        {"frobnicate"},
        {"serve"},
        {"serve", "--db"},
        {"serve", "--db", "x", "--port", "65536"},
        {"serve", "--db", "x", "--port", "-1"},
        {"serve", "--db", "x", "--port", "80x"},
        {"serve", "--db", "x", "--max-body", "12"},
        {"serve", "--db", "x", "--max-body", "5GiB"},
        {"serve", "--db", "x", "--timeout", "0"},
        {"serve", "--db", "x", "--threads", "0"},
        {"serve", "--db", "x", "--tls-cert", "c.pem"},
        {"serve", "--db", "x", "--listen", "example.org"},
        {"serve", "--db", "x", "--colour"},
        {"serve", "--db", "x", "stray"},
        {"token"},
        {"token", "create"},
        {"token", "create", "--db", "x", "--account", "has space"},
        {"token", "create", "--db", "x", "--account", ""},
        {"token", "list", "--db", "x", "--account", "me"},
        {"token", "revoke", "--db", "x"},
        {"token", "revoke", "--db", "x", "a", "b"},
        {"token", "rename", "--db", "x"},
    };
    for (const auto& args : bad) {
        // Joins the arguments for the failure message, so a case that was wrongly accepted can be
        // told from the others.
        std::string joined;
        for (auto a : args) joined += std::string(a) + " ";
        EXPECT_NE(error_of(args), "") << joined;
    }
}

TEST(CliOptions, TokenCommands) {
    // std::get throws if the parser chose another command, so each of these lines also checks the
    // command's type.
    auto create = std::get<TokenCreateCommand>(
        std::get<Command>(parse({"token", "create", "--db", "x", "--account", "me@home"})));
    EXPECT_EQ(create.account, "me@home");
    // Leaving out --account gives "default", whereas UsageErrors expects an explicit empty name to
    // be refused.
    EXPECT_EQ(
        std::get<TokenCreateCommand>(std::get<Command>(parse({"token", "create", "--db", "x"})))
            .account,
        "default");
    EXPECT_EQ(
        std::get<TokenListCommand>(std::get<Command>(parse({"token", "list", "--db=x"}))).db_path,
        "x");
    EXPECT_EQ(std::get<TokenRevokeCommand>(
                  std::get<Command>(parse({"token", "revoke", "--db", "x", "0123abcd"})))
                  .selector,
              "0123abcd");
    EXPECT_TRUE(std::holds_alternative<HelpCommand>(std::get<Command>(parse({"--help"}))));
    // Asking for help wins over the missing --db, which makes a plain "serve" a usage error.
    EXPECT_TRUE(std::holds_alternative<HelpCommand>(std::get<Command>(parse({"serve", "-h"}))));
}

}  // namespace
