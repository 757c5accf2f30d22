/*
 * Runs the token commands on an SQLite file in a temporary directory and checks their return
 * codes, what they print and what they store. A created token is read from the first line of
 * output; its selector then finds the stored record or names the token to revoke. Account name
 * rules are tested on their own, without storage.
 */
#include "token_admin.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sqlite_storage.h"
#include "support/running_server.h"

namespace {

using namespace tallyfern::sync;

// Built anew for each test. storage must stay below dir, whose path it needs, and is destroyed
// first.
struct TokenAdminTest : ::testing::Test {
    sync_test::TempDir dir;
    SqliteStorage storage{(dir.path() / "s.db").string()};
    std::ostringstream out;
    std::ostringstream err;

    // Clears out first, or a second call would return the first token again.
    std::string create(std::string_view account) {
        out.str("");
        EXPECT_EQ(create_token(storage, account, out, err), 0);
        std::string text = out.str();
        return text.substr(0, text.find('\n'));
    }
};

TEST_F(TokenAdminTest, CreatedTokenIsPrintedOnceAndStoredOnlyAsItsDigest) {
    std::string token = create("me");
    auto selector = token_selector(token);
    ASSERT_TRUE(selector);
    auto stored = storage.find_active_token(*selector);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(token_matches(token, stored->hash));
    // Skips the 16-character selector and its separator, leaving the secret, which must not reach
    // err.
    EXPECT_EQ(err.str().find(token.substr(17)), std::string::npos);

    std::ostringstream listing;
    list_tokens(storage, listing);
    EXPECT_NE(listing.str().find(*selector), std::string::npos);
    EXPECT_NE(listing.str().find("me"), std::string::npos);
    EXPECT_EQ(listing.str().find(token.substr(17)), std::string::npos);
}

TEST_F(TokenAdminTest, DevicesOfOneAccountShareItsStream) {
    std::string laptop = create("me");
    std::string phone = create("me");
    std::string other = create("you");
    auto account_of = [&](const std::string& token) {
        return storage.find_active_token(*token_selector(token))->account;
    };
    EXPECT_EQ(account_of(laptop), account_of(phone));
    EXPECT_NE(account_of(laptop), account_of(other));
}

TEST_F(TokenAdminTest, RevokeReportsUnknownSelectors) {
    std::string token = create("me");
    std::string selector = *token_selector(token);
    EXPECT_EQ(revoke_token(storage, selector, out, err), 0);
    // An already revoked token counts as unknown, yet stays in the listing.
    EXPECT_EQ(revoke_token(storage, selector, out, err), 1);
    EXPECT_EQ(revoke_token(storage, "ffffffffffffffff", out, err), 1);
    std::ostringstream listing;
    list_tokens(storage, listing);
    EXPECT_NE(listing.str().find("revoked"), std::string::npos);
}

TEST(AccountNames, AllowedCharacters) {
    for (std::string_view name : {"default", "me@home", "a.b_c-d", "X"}) {
        EXPECT_TRUE(is_valid_account_name(name)) << name;
    }
    for (std::string_view name : {"", "with space", "tab\t", "semi;colon", "quote'"}) {
        EXPECT_FALSE(is_valid_account_name(name)) << name;
    }
    // 64 characters is the inclusive limit.
    EXPECT_TRUE(is_valid_account_name(std::string(64, 'a')));
    EXPECT_FALSE(is_valid_account_name(std::string(65, 'a')));
}

}  // namespace
