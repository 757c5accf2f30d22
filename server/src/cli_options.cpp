/*
 * Turns the arguments of the sync server into one typed command or a usage error.
 * parse_command_line looks for a help flag, takes the first word as the command and hands the same
 * reader to that command's parser, which takes the rest from left to right. Options may come in
 * any order and a repeated one replaces the earlier value, so rules that involve several options
 * are checked after the last argument. The first problem found ends the parsing with its message.
 */
#include "cli_options.h"

#include <charconv>
#include <limits>
#include <optional>

#include "listen_policy.h"
#include "token_admin.h"

namespace tallyfern::sync {
namespace {

// Option names, defaults and units are written out by hand here, so a change to them in the code
// has to be repeated in this text.
constexpr std::string_view kHelp = R"(tallyfern-sync: the sync server for Tallyfern devices.

Usage:
  tallyfern-sync serve --db DB [options]
  tallyfern-sync token create --db DB [--account NAME]
  tallyfern-sync token list --db DB
  tallyfern-sync token revoke --db DB SELECTOR
  tallyfern-sync migrate --from PATH --to postgresql://...
  tallyfern-sync --help

DB is an SQLite file (created when missing, write-ahead logging), or a PostgreSQL database
as a libpq URL, postgresql://USER@HOST/NAME; several servers may share one.

serve: answers POST /sync for the devices whose tokens are in the database.
  --db DB                the database (required)
  --listen ADDRESS       IP address to listen on, or localhost (default 127.0.0.1)
  --port N               TCP port; 0 picks a free one (default 8080)
  --tls-cert FILE        PEM certificate chain: serve HTTPS (needs --tls-key)
  --tls-key FILE         PEM private key of that certificate
  --behind-tls-proxy     allow plain HTTP on a non-loopback address because a TLS proxy in
                         front of this server is the only way in
  --max-body SIZE        largest request body; larger ones get 413 (default 8MiB)
  --max-change SIZE      largest single change as JSON; larger ones are refused with
                         "invalid_change" (default 4MiB)
  --max-header SIZE      largest request line and headers together (default 16KiB)
  --clock-margin SECONDS how far a change's stamp may lie ahead of this server's clock
                         before it is refused with "clock_ahead" (default 86400)
  --timeout SECONDS      limit for each wait on a client: idle keep-alive, a request's
                         body, each write of an answer (default 60)
  --head-timeout SECONDS limit for a request's line and headers, from their first byte to
                         their last (default 10)
  --max-connections N    open connections at most (default 1024); when full, the waiting
                         connection that has sent the least is closed to make room
  --max-per-address N    open connections from one non-loopback address (default 128)
  --cache SIZE           SQLite: memory for the page caches, half for writing, the rest
                         shared by up to 64 concurrent pulls (default 64MiB)
  --pool N               PostgreSQL: connections at most (default 32)
  --threads N            worker threads (default: one per core, at least 2)
  --log-requests         one line per request on stderr: method, path, status, duration
                         (server errors are always logged; tokens and headers never are)
  SIZE is a number of bytes, or a number followed by KiB or MiB.

token create: prints a new token for the account (default "default") once; only its SHA-256
digest is stored. Devices that share an account see each other's changes.
token list: shows every token's selector, account, creation time and state.
token revoke: refuses the token with that selector from now on.
migrate: copies an SQLite database (accounts, token digests, every change at its position)
into PostgreSQL, then checks the counts. Stop the server first. Run again to resume.
)";

// Walks once through the arguments and never goes back. It keeps views and copies nothing, so the
// texts must stay alive while the parsing lasts.
class ArgumentReader {
  public:
    explicit ArgumentReader(std::span<const std::string_view> args) : args_(args) {}

    bool done() const { return next_ >= args_.size(); }
    // Does not check the end of the list: callers ask done() first.
    std::string_view take() { return args_[next_++]; }

    // The value of an option given as "--name=value" or "--name value".
    std::optional<std::string_view> value_of(std::string_view& arg) {
        if (auto eq = arg.find('='); eq != std::string_view::npos) {
            std::string_view value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            return value;
        }
        // Without "=", the next argument is the value just as it stands, even if it begins with
        // dashes. No value is given only when the list has ended.
        if (done()) return std::nullopt;
        return take();
    }

  private:
    std::span<const std::string_view> args_;
    std::size_t next_ = 0;
};

// Accepts decimal digits and nothing else. from_chars takes no leading space or plus sign, and no
// minus for an unsigned type; a number beyond 64 bits sets ec. The check of end refuses "80x",
// where reading stops after 80.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "8MiB" is cut to "8" with a unit of 1048576 and gives 8388608. The suffix must match in case and
// follow the digits directly: "8 MiB" leaves "8 ", which parse_number refuses.
std::optional<std::uint64_t> parse_size(std::string_view text) {
    std::uint64_t unit = 1;
    if (text.ends_with("KiB")) {
        unit = 1024;
        text.remove_suffix(3);
    } else if (text.ends_with("MiB")) {
        unit = 1024 * 1024;
        text.remove_suffix(3);
    }
    std::optional<std::uint64_t> count = parse_number(text);
    // Divides the limit instead of multiplying the count, so the product below cannot overflow.
    // Results stay within 32 bits; for MiB the highest count is 4294967295 / 1048576 = 4095.
    if (!count || *count > std::numeric_limits<std::uint32_t>::max() / unit) return std::nullopt;
    return *count * unit;
}

// Both ends belong to the range.
struct Bounds {
    std::uint64_t min;
    std::uint64_t max;
};

// Returns the error, or nothing once out is set; on an error out keeps its old value. Text that
// was no number arrives here as an empty value and gets the same message as one out of range, so
// "--port abc" is told that --port must be between 0 and 65535.
std::optional<UsageError> read_bounded(std::string_view name, std::optional<std::uint64_t> value,
                                       Bounds bounds, std::uint64_t& out) {
    if (!value || *value < bounds.min || *value > bounds.max) {
        return UsageError{std::string(name) + " must be between " + std::to_string(bounds.min) +
                          " and " + std::to_string(bounds.max)};
    }
    out = *value;
    return std::nullopt;
}

// Applies one option that has a value and returns nothing when it was accepted. Numbers go through
// the local variable first, so a field changes only after its range check has passed.
std::optional<UsageError> read_serve_option(std::string_view name, std::string_view value,
                                            ServeCommand& command) {
    ServerOptions& server = command.server;
    std::uint64_t number = 0;
    // 1 GiB, which is below the 32-bit limit of parse_size, so the whole range can be reached.
    constexpr std::uint64_t kMaxBody = 1024ULL * 1024 * 1024;
    if (name == "--db") {
        command.db_path = value;
    } else if (name == "--listen") {
        server.listen = value;
    } else if (name == "--tls-cert") {
        // Whichever of the two TLS options comes first creates the pair, so their order does not
        // matter. parse_serve refuses a pair that is still half empty at the end.
        if (!server.tls) server.tls.emplace();
        server.tls->certificate_chain = value;
    } else if (name == "--tls-key") {
        if (!server.tls) server.tls.emplace();
        server.tls->private_key = value;
    } else if (name == "--port") {
        // The upper bound keeps the cast to 16 bits from cutting anything off. 0 is allowed and
        // asks for a free port.
        if (auto e = read_bounded(name, parse_number(value), {0, 65535}, number)) return e;
        server.port = static_cast<std::uint16_t>(number);
    } else if (name == "--max-body") {
        if (auto e = read_bounded(name, parse_size(value), {1024, kMaxBody}, number)) return e;
        server.limits.max_body_bytes = number;
    } else if (name == "--max-change") {
        if (auto e = read_bounded(name, parse_size(value), {1024, kMaxBody}, number)) return e;
        server.rules.max_change_bytes = number;
    } else if (name == "--max-header") {
        if (auto e = read_bounded(name, parse_size(value), {1024, 1024 * 1024}, number)) return e;
        server.limits.max_header_bytes = number;
    } else if (name == "--clock-margin") {
        // The limit is ten years of 365 days, or 315360000 seconds. Kept in milliseconds that is
        // 315360000000, which fits easily into the signed 64-bit field.
        if (auto e = read_bounded(name, parse_number(value), {0, 10ULL * 365 * 86400}, number)) {
            return e;
        }
        server.rules.clock_margin_ms = static_cast<std::int64_t>(number) * 1000;
    } else if (name == "--timeout") {
        if (auto e = read_bounded(name, parse_number(value), {1, 3600}, number)) return e;
        server.limits.timeout = std::chrono::seconds(number);
    } else if (name == "--head-timeout") {
        if (auto e = read_bounded(name, parse_number(value), {1, 3600}, number)) return e;
        server.limits.head_timeout = std::chrono::seconds(number);
    } else if (name == "--max-connections") {
        if (auto e = read_bounded(name, parse_number(value), {1, 100000}, number)) return e;
        server.connections.total = number;
    } else if (name == "--max-per-address") {
        if (auto e = read_bounded(name, parse_number(value), {1, 100000}, number)) return e;
        server.connections.per_address = number;
    } else if (name == "--pool") {
        if (auto e = read_bounded(name, parse_number(value), {1, 1000}, number)) return e;
        command.storage.pool_size = number;
    } else if (name == "--cache") {
        // Sizes go through parse_size, so "64MiB" works here, while options that count things or
        // seconds use parse_number and refuse a unit.
        if (auto e = read_bounded(name, parse_size(value), {1024 * 1024, kMaxBody}, number)) {
            return e;
        }
        command.storage.cache_bytes = number;
    } else if (name == "--threads") {
        if (auto e = read_bounded(name, parse_number(value), {1, 1024}, number)) return e;
        server.threads = static_cast<unsigned>(number);
    } else {
        return UsageError{"unknown option " + std::string(name)};
    }
    return std::nullopt;
}

std::variant<Command, UsageError> parse_serve(ArgumentReader& reader) {
    ServeCommand command;
    while (!reader.done()) {
        std::string_view arg = reader.take();
        // The two flags without a value must be matched before value_of is called, which would
        // take the next argument as their value.
        if (arg == "--behind-tls-proxy") {
            command.server.behind_tls_proxy = true;
            continue;
        }
        if (arg == "--log-requests") {
            command.server.limits.log_requests = true;
            continue;
        }
        if (!arg.starts_with("--")) return UsageError{"unexpected argument " + std::string(arg)};
        // Shortens arg to the name when it was written with "=", so read_serve_option and the
        // messages below get the name without the value.
        std::optional<std::string_view> value = reader.value_of(arg);
        if (!value) return UsageError{std::string(arg) + " needs a value"};
        if (auto error = read_serve_option(arg, *value, command)) return *error;
    }
    // Looks at the text and not at whether the option was given, so "--db=" is refused here as
    // well.
    if (command.db_path.empty()) return UsageError{"serve needs --db PATH"};
    const auto& tls = command.server.tls;
    if (tls && (tls->certificate_chain.empty() || tls->private_key.empty())) {
        return UsageError{"--tls-cert and --tls-key go together"};
    }
    // The rule on plain HTTP judges the address that localhost or the given text stands for, so
    // that has to be worked out first. The result serves this check alone; the command keeps the
    // text as it was given.
    std::optional<std::string> address = bind_address(command.server.listen);
    if (!address) return UsageError{"--listen needs an IP address or localhost"};
    if (auto refusal =
            plain_http_refusal(*address, tls.has_value(), command.server.behind_tls_proxy)) {
        return UsageError{*refusal};
    }
    return command;
}

// The action is the word right after "token". Whether it is a known one is decided last, after the
// check for --db, so "token foo" is first told that "token foo" needs --db.
std::variant<Command, UsageError> parse_token(ArgumentReader& reader) {
    if (reader.done()) return UsageError{"token needs create, list or revoke"};
    std::string_view action = reader.take();
    std::string db_path;
    std::optional<std::string> account;
    std::optional<std::string> selector;
    while (!reader.done()) {
        std::string_view arg = reader.take();
        if (!arg.starts_with("--")) {
            // Only revoke takes a plain argument, and only one: a second finds selector already
            // set and is refused.
            if (action != "revoke" || selector) {
                return UsageError{"unexpected argument " + std::string(arg)};
            }
            selector = arg;
            continue;
        }
        std::optional<std::string_view> value = reader.value_of(arg);
        if (!value) return UsageError{std::string(arg) + " needs a value"};
        if (arg == "--db") {
            db_path = *value;
        } else if (arg == "--account" && action == "create") {
            account = *value;
        } else {
            // An --account given to list or revoke ends up here too, since that option is matched
            // for create alone.
            return UsageError{"unknown option " + std::string(arg)};
        }
    }
    if (db_path.empty()) return UsageError{"token " + std::string(action) + " needs --db PATH"};
    if (action == "create") {
        TokenCreateCommand command{db_path};
        // Without --account the name that a new command starts with stays in place, and it goes
        // through the same check as a given one.
        if (account) command.account = *account;
        if (!is_valid_account_name(command.account)) {
            return UsageError{"account names are 1 to 64 letters, digits, '.', '_', '@' or '-'"};
        }
        return command;
    }
    if (action == "list") return TokenListCommand{db_path};
    if (action == "revoke") {
        if (!selector) return UsageError{"token revoke needs the token's selector"};
        return TokenRevokeCommand{db_path, *selector};
    }
    return UsageError{"token needs create, list or revoke, not " + std::string(action)};
}

// Takes every argument as a name with a value, without asking for leading dashes. A single stray
// word is therefore reported as needing a value, and one followed by another word as an unknown
// option.
std::variant<Command, UsageError> parse_migrate(ArgumentReader& reader) {
    MigrateCommand command;
    while (!reader.done()) {
        std::string_view arg = reader.take();
        std::optional<std::string_view> value = reader.value_of(arg);
        if (!value) return UsageError{std::string(arg) + " needs a value"};
        if (arg == "--from") {
            command.from = *value;
        } else if (arg == "--to") {
            command.to = *value;
        } else {
            return UsageError{"unknown option " + std::string(arg)};
        }
    }
    // Catches an option left out as well as one given with an empty value. The form of the two
    // values is not looked at here.
    if (command.from.empty() || command.to.empty()) {
        return UsageError{"migrate needs --from PATH and --to postgresql://..."};
    }
    return command;
}

}  // namespace

std::variant<Command, UsageError> parse_command_line(std::span<const std::string_view> args) {
    // Help wins over every error: the flag is searched for in the whole list before anything is
    // parsed, so "serve --port x --help" gives the help and no complaint about the port.
    for (std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") return HelpCommand{};
    }
    ArgumentReader reader(args);
    if (reader.done()) return UsageError{"missing command; see --help"};
    std::string_view command = reader.take();
    // Unlike the flags, the bare word counts only in first place; elsewhere it is an ordinary
    // argument.
    if (command == "help") return HelpCommand{};
    // The reader already stands behind the command word, so each parser starts with the first
    // argument of its own.
    if (command == "serve") return parse_serve(reader);
    if (command == "token") return parse_token(reader);
    if (command == "migrate") return parse_migrate(reader);
    return UsageError{"unknown command " + std::string(command) + "; see --help"};
}

// The view points at a constant of the program, so it stays valid for as long as the program runs.
std::string_view help_text() { return kHelp; }

}  // namespace tallyfern::sync
