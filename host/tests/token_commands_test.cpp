// The token commands' contract, against a store that can be told to fail.
#include <gtest/gtest.h>

#include <optional>

#include "test_support.h"
#include "token.h"

using namespace tallyfern::core;
using namespace tallyfern::tests;

namespace {

using nlohmann::json;

// The state behind the fake items. It outlives each item, so a secret written through one is seen
// by the next. An empty optional means that nothing is stored, and each flag makes one operation
// fail.
struct FakeStore {
    std::optional<std::string> secret;
    int opens = 0;
    bool refuse_open = false;
    bool fail_read = false;
    bool fail_write = false;
    bool fail_remove = false;
};

// Holds no state of its own: it reads and changes the store through a reference, so the store must
// outlive it.
class FakeItem final : public TokenItem {
  public:
    explicit FakeItem(FakeStore& store) : store_(store) {}
    ItemSecret read() override {
        // The forced failure comes before the check for a secret, so it shows even when nothing is
        // stored. The two statuses must stay apart: a missing token reads as null, a failed read
        // is an error.
        if (store_.fail_read) return {ItemStatus::failed, {}};
        if (!store_.secret) return {ItemStatus::missing, {}};
        return {ItemStatus::done, *store_.secret};
    }
    bool write(std::string_view secret) override {
        // Fails before the assignment, so the old secret stays in place.
        if (store_.fail_write) return false;
        store_.secret = std::string(secret);
        return true;
    }
    ItemStatus remove() override {
        if (store_.fail_remove) return ItemStatus::failed;
        // Noted before the reset, which would otherwise make each removal look like one that found
        // nothing. A second removal in a row reports missing, and clear_token has to count that as
        // success.
        const bool had = store_.secret.has_value();
        store_.secret.reset();
        return had ? ItemStatus::done : ItemStatus::missing;
    }

  private:
    FakeStore& store_;
};

class FakeBackend final : public TokenBackend {
  public:
    std::string store_name() const override { return "the test store"; }
    std::unique_ptr<TokenItem> open() override {
        // Counted before the refusal, so the number covers attempts and not just items handed out.
        ++store.opens;
        if (store.refuse_open) return nullptr;
        return std::make_unique<FakeItem>(store);
    }
    FakeStore store;
};

class TokenCommandsTest : public testing::Test {
  protected:
    TokenCommandsTest() { register_token_commands(table, backend); }

    CommandResult get() { return table.call("get_token", json::object()); }
    // Takes json rather than a string, so that the tests can also send tokens that are not text.
    CommandResult set(const json& token) { return table.call("set_token", {{"token", token}}); }
    CommandResult clear() { return table.call("clear_token", json::object()); }

    // The tests change backend.store after the constructor has registered the commands, so the
    // commands must work on this very object. Declared before the table, it is also destroyed
    // after it.
    FakeBackend backend;
    CommandTable table;
};

TEST_F(TokenCommandsTest, MissingTokenReadsAsNull) {
    auto result = get();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), json(nullptr));
}

TEST_F(TokenCommandsTest, StoresTheTokenExactlyAsGiven) {
    using namespace std::string_literals;
    // The s suffix keeps the full length of a literal, so "nul\0inside" has 10 bytes and does not
    // end after the first 3.
    for (const std::string& token : {" "s, "abc"s, "  padded  "s, "t\u00f6k\u00e9n \U0001F511"s,
                                     "nul\0inside"s, std::string(4096, 'k')}) {
        SCOPED_TRACE(token);
        ASSERT_TRUE(set(token).ok());
        auto read = get();
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read.value(), json(token));
    }
}

TEST_F(TokenCommandsTest, ClearingTwiceSucceedsBothTimes) {
    ASSERT_TRUE(set("abc").ok());
    for (int round = 0; round < 2; ++round) {
        auto cleared = clear();
        ASSERT_TRUE(cleared.ok()) << cleared.error();
        EXPECT_EQ(cleared.value(), json(nullptr));
    }
    EXPECT_EQ(get().value(), json(nullptr));
}

TEST_F(TokenCommandsTest, EmptyTokenIsRefusedBeforeTheStoreIsTouched) {
    ASSERT_TRUE(set("kept").ok());
    // Storing "kept" has already opened the item, so the count is compared with this snapshot and
    // not with 0.
    const int opens = backend.store.opens;
    EXPECT_EQ(error_text(set("")), "The token is empty");
    EXPECT_EQ(backend.store.opens, opens);
    EXPECT_EQ(backend.store.secret, "kept");
}

TEST_F(TokenCommandsTest, EveryCommandOpensTheItemAfresh) {
    ASSERT_TRUE(set("abc").ok());
    ASSERT_TRUE(get().ok());
    ASSERT_TRUE(clear().ok());
    // One opening each for set, get and clear.
    EXPECT_EQ(backend.store.opens, 3);
}

TEST_F(TokenCommandsTest, FailuresNameTheStoreAndChangeNothing) {
    const struct {
        const char* situation;
        // A pointer to member names the flag to raise, so one loop can drive all the kinds of
        // failure.
        bool FakeStore::*flag;
        std::string command;
        json args;
        const char* error;
    } cases[] = {
        {"open get", &FakeStore::refuse_open, "get_token", json::object(),
         "Could not open the test store"},
        {"open set",
         &FakeStore::refuse_open,
         "set_token",
         {{"token", "new"}},
         "Could not open the test store"},
        {"open clear", &FakeStore::refuse_open, "clear_token", json::object(),
         "Could not open the test store"},
        {"read", &FakeStore::fail_read, "get_token", json::object(),
         "Could not read the token from the test store"},
        {"write",
         &FakeStore::fail_write,
         "set_token",
         {{"token", "new"}},
         "Could not save the token to the test store"},
        {"remove", &FakeStore::fail_remove, "clear_token", json::object(),
         "Could not remove the token from the test store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        // A fresh store drops the flag of the case before; a refuse_open left over would hide the
        // read, write and remove failures.
        backend.store = FakeStore{};
        backend.store.secret = "old";
        backend.store.*c.flag = true;
        EXPECT_EQ(error_text(table.call(c.command, c.args)), c.error);
        // Looked up in the store directly, because get_token would itself fail while some of the
        // flags are up.
        EXPECT_EQ(backend.store.secret, "old");
    }
}

TEST_F(TokenCommandsTest, TokenMustBeText) {
    for (const json& token : {json(nullptr), json(5), json::array()}) {
        SCOPED_TRACE(token.dump());
        EXPECT_EQ(error_text(set(token)),
                  "invalid arguments for set_token: \"token\" must be text");
    }
    // No opening at all: the type of the token is checked before the store is asked for an item.
    EXPECT_EQ(backend.store.opens, 0);
}

}  // namespace
