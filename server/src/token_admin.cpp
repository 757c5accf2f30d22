/*
 * Runs the token commands against the storage. Creating hands the storage a selector and a digest
 * and prints the full token once, listing prints a table, and revoking gives exit status 1 when no
 * active token has the selector.
 */
#include "token_admin.h"

#include <iomanip>

#include "tokens.h"

namespace tallyfern::sync {

bool is_valid_account_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        // The ranges are spelled out in ASCII, so the locale plays no part and a byte of a
        // multi-byte UTF-8 character is refused.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '@' || c == '-';
        if (!ok) return false;
    }
    return true;
}

int create_token(Storage& storage, std::string_view account, std::ostream& out, std::ostream& err) {
    IssuedToken token = issue_token();
    // Storing comes before printing: if this throws, no token is shown that the server would not
    // know.
    storage.add_token(account, token.selector, token.hash);
    // The token goes to `out` alone, so redirected output holds just the token and a newline.
    out << token.text << "\n";
    err << "Token " << token.selector << " for account \"" << account
        << "\" created. It is shown only now: enter it in the app's Sync settings.\n";
    return 0;
}

int list_tokens(Storage& storage, std::ostream& out) {
    out << std::left << std::setw(18) << "SELECTOR" << std::setw(20) << "ACCOUNT" << std::setw(26)
        << "CREATED"
        << "STATE\n";
    for (const TokenListing& token : storage.list_tokens()) {
        out << std::setw(18) << token.selector << std::setw(20) << token.account << std::setw(26)
            << token.created_at
            << (token.revoked_at ? "revoked " + *token.revoked_at : std::string("active")) << "\n";
    }
    return 0;
}

int revoke_token(Storage& storage, std::string_view selector, std::ostream& out,
                 std::ostream& err) {
    if (!storage.revoke_token(selector)) {
        err << "No active token has the selector " << selector << ".\n";
        return 1;
    }
    out << "Token " << selector << " revoked.\n";
    return 0;
}

}  // namespace tallyfern::sync
