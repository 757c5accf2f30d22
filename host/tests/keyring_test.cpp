// The token commands against a real Secret Service. Run only through scripts/with-keyring.sh,
// which gives them a keyring daemon of their own.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <future>
#include <iostream>
#include <vector>

#include "child_process.h"
#include "keyring_token_backend.h"
#include "temp_dir.h"
#include "test_support.h"
#include "token.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;
using tallyfern::platform::linux_desktop::KeyringTokenBackend;

// Matches by attributes only, as other tools (secret-tool, a keyring manager) see the item.
const SecretSchema kAnyTokenSchema = {
    "any",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The secrets of every item named service "dev.tallyfern.desktop", account "sync-token".
std::vector<std::string> stored_tokens() {
    std::vector<std::string> tokens;
    GError* error = nullptr;
    // If this fails, error is set and the search below is skipped, so a GError that is already
    // filled is not passed to a second call.
    SecretService* service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                      SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    GHashTable* attributes = secret_attributes_build(
        &kAnyTokenSchema, "service", "dev.tallyfern.desktop", "account", "sync-token", nullptr);
    // SECRET_SEARCH_ALL is needed to notice duplicates, since a search without it returns a single
    // match. Loading the secrets here is what lets secret_item_get_secret return a value below.
    GList* items =
        service == nullptr
            ? nullptr
            : secret_service_search_sync(
                  service, &kAnyTokenSchema, attributes,
                  static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                                 SECRET_SEARCH_LOAD_SECRETS),
                  nullptr, &error);
    if (error != nullptr) {
        ADD_FAILURE() << "keyring search failed: " << error->message;
        g_error_free(error);
    }
    for (GList* item = items; item != nullptr; item = item->next) {
        SecretValue* value = secret_item_get_secret(SECRET_ITEM(item->data));
        if (value == nullptr) {
            ADD_FAILURE() << "an item without a readable secret";
            continue;
        }
        // The length is taken along with the bytes because a token may contain a NUL, where a
        // plain C string would end.
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        // The bytes belong to value, so they are copied before it is released.
        tokens.emplace_back(bytes, length);
        secret_value_unref(value);
    }
    // Releases the items together with the list; an empty list is a null pointer, which is
    // accepted here.
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    if (service != nullptr) g_object_unref(service);
    return tokens;
}

// Runs the token commands through a CommandTable on top of the real keyring backend, in the test's
// own process.
class KeyringTest : public testing::Test {
  protected:
    KeyringTest() {
        // Registration has to come first, because clear() goes through the table. The check below
        // is an EXPECT since the ASSERT macros return from the function, which a constructor does
        // not allow.
        register_token_commands(table, keyring);
        // Each test starts from an empty keyring.
        EXPECT_TRUE(clear().ok());
    }

    CommandResult get() { return table.call("get_token", json::object()); }
    CommandResult set(const std::string& token) {
        return table.call("set_token", {{"token", token}});
    }
    CommandResult clear() { return table.call("clear_token", json::object()); }

    // Declared before table, so it is destroyed after the table whose commands were registered
    // with it.
    KeyringTokenBackend keyring;
    CommandTable table;
};

TEST_F(KeyringTest, NothingSavedReadsAsNull) {
    auto result = get();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), json(nullptr));
}

TEST_F(KeyringTest, SavingReplacesTheOneItemAndKeepsTheTokenAsGiven) {
    using namespace std::string_literals;
    // The s suffix keeps the full length of a literal: "nul\0inside"s has 10 characters, where a
    // conversion from a C string would stop after 3. Nothing is cleared between rounds, so each
    // save after the first meets the item of the round before.
    for (const std::string& token : {"first"s, " "s, "  padded  "s, "t\u00f6k\u00e9n \U0001F511"s,
                                     "nul\0inside"s, std::string(4096, 'k')}) {
        SCOPED_TRACE(token);
        // The streamed message is evaluated only when the assertion fails, so the second save does
        // not run after a successful one.
        ASSERT_TRUE(set(token).ok()) << error_text(set(token));
        auto read = get();
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read.value(), json(token));
        // Comparing the whole vector also catches a second item left beside the new one.
        EXPECT_EQ(stored_tokens(), std::vector<std::string>{token});
    }
}

TEST_F(KeyringTest, ClearingTwiceSucceedsAndLeavesNoItem) {
    ASSERT_TRUE(set("abc").ok());
    // The second round clears when nothing is stored, which has to succeed with the same null
    // result.
    for (int round = 0; round < 2; ++round) {
        auto cleared = clear();
        ASSERT_TRUE(cleared.ok()) << cleared.error();
        EXPECT_EQ(cleared.value(), json(nullptr));
    }
    EXPECT_TRUE(stored_tokens().empty());
    EXPECT_EQ(get().value(), json(nullptr));
}

TEST_F(KeyringTest, EmptyTokenIsRefusedAndTheSavedOneKept) {
    ASSERT_TRUE(set("kept").ok());
    EXPECT_EQ(error_text(set("")), "The token is empty");
    // Looks past the command's own answer: the refused save must neither remove nor overwrite the
    // item.
    EXPECT_EQ(stored_tokens(), std::vector<std::string>{"kept"});
}

TEST_F(KeyringTest, ConcurrentCommandsAllAnswer) {
    ASSERT_TRUE(set("shared").ok());
    std::vector<std::future<CommandResult>> reads;
    for (int i = 0; i < 8; ++i) {
        // std::launch::async gives each read its own thread; the default policy could defer them
        // all until get() and run them one by one. If an assertion below returns early, the
        // remaining futures wait in their destructors, so no thread outlives the fixture it
        // captured.
        reads.push_back(std::async(std::launch::async, [this] { return get(); }));
    }
    for (auto& read : reads) {
        auto result = read.get();
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value(), json("shared"));
    }
}

// The bridge keeps nothing itself: a token saved through one process reads back in the next.
TEST_F(KeyringTest, BridgeReachesTheSameKeyring) {
    TempDir dir;
    // Starts a new bridge process for each request, sends one line of JSON and expects one line
    // back, a zero exit status and nothing on the error stream.
    const auto through_bridge = [&dir](const json& request) {
        ChildProcess bridge({TALLYFERN_BRIDGE_PATH, dir.file("bridge.db")});
        bridge.write_input(request.dump() + "\n");
        const auto line = bridge.read_line();
        EXPECT_EQ(bridge.wait(), 0);
        EXPECT_EQ(bridge.read_all_errors(), "");
        // A missing line becomes a JSON null, so the caller's comparison fails instead of an empty
        // optional being read.
        return line ? json::parse(*line) : json();
    };
    // The parentheses around the expected object keep the macro from splitting the braced list at
    // its commas.
    EXPECT_EQ(
        through_bridge({{"id", 1}, {"cmd", "set_token"}, {"args", {{"token", "via bridge"}}}}),
        (json{{"id", 1}, {"ok", nullptr}}));
    EXPECT_EQ(through_bridge({{"id", 2}, {"cmd", "get_token"}}),
              (json{{"id", 2}, {"ok", "via bridge"}}));
    // Reads in this process what the bridge saved, so both must use the same item.
    EXPECT_EQ(get().value(), json("via bridge"));
    EXPECT_EQ(through_bridge({{"id", 3}, {"cmd", "clear_token"}}),
              (json{{"id", 3}, {"ok", nullptr}}));
    EXPECT_TRUE(stored_tokens().empty());
}

}  // namespace

int main(int argc, char** argv) {
    // The fixture clears the saved token before each test, so in a personal keyring a run would
    // erase the user's own token. The check stands before any test can start.
    if (std::getenv("TALLYFERN_ISOLATED_KEYRING") == nullptr) {
        std::cerr << "Run through scripts/with-keyring.sh: these tests write to the keyring.\n";
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
