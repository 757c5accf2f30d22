// The storage interface: accounts, tokens and each account's stream of changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "change_record.h"
#include "tokens.h"

namespace tallyfern::sync {

using AccountId = std::int64_t;

class StorageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The database cannot be reached for now (a lost connection, a server restarting); the same
// request may succeed later. What was acknowledged before stays stored.
class StorageUnavailable : public StorageError {
  public:
    using StorageError::StorageError;
};

struct ActiveToken {
    AccountId account = 0;
    TokenHash hash{};
};

struct TokenListing {
    std::string selector;
    std::string account;
    std::string created_at;
    std::optional<std::string> revoked_at;
};

// A consistent view of one account's stream: changes committed after it was taken are not in
// it, and every position up to latest() is either filled or will never be.
class ChangeSnapshot {
  public:
    virtual ~ChangeSnapshot() = default;
    // The highest position in the stream; 0 for an empty one.
    virtual std::int64_t latest() const = 0;
    // Changes after `after` in stream order, at most `max_rows`, and stopping after the row that
    // brings the values read to `max_value_bytes`. Superseded changes come too, marked and
    // without their value (which is not read). Empty at the end.
    virtual std::vector<StoredChange> page(std::int64_t after, std::size_t max_rows,
                                           std::size_t max_value_bytes) = 0;
    // The same changes as page(), each handed to `take` as it is read, without a copy where
    // the backend can; returns how many were read.
    virtual std::size_t read(std::int64_t after, std::size_t max_rows, std::size_t max_value_bytes,
                             const std::function<void(const ChangeView&)>& take) {
        std::vector<StoredChange> rows = page(after, max_rows, max_value_bytes);
        for (const StoredChange& row : rows) {
            take({row.seq, row.change.hlc, row.change.entity, row.change.id, row.change.field,
                  row.change.value_json, row.superseded});
        }
        return rows.size();
    }
    // The stamp of the change at `position`, superseded or not; nullopt when none is there.
    virtual std::optional<std::string> stamp_at(std::int64_t position) = 0;
};

// Where accounts, tokens and change streams live. Every method may be called from any thread.
class Storage {
  public:
    virtual ~Storage() = default;

    // Stores a token's digest for the account, creating the account when it is new.
    virtual void add_token(std::string_view account, std::string_view selector,
                           const TokenHash& hash) = 0;
    virtual std::optional<ActiveToken> find_active_token(std::string_view selector) = 0;
    virtual std::vector<TokenListing> list_tokens() = 0;
    // False when no active token has that selector.
    virtual bool revoke_token(std::string_view selector) = 0;

    // Appends the changes whose stamps the account does not hold yet, all or none, at the next
    // positions of its stream; returns how many were new. Within the same transaction, page
    // content is superseded as superseded.h says: a new change for which supersedes_older()
    // holds marks every older-stamped content change of its page superseded, and a new change
    // is stored superseded when a newer-stamped one of its page for which supersedes_older()
    // holds is there already. Stamps compare as byte strings.
    virtual std::size_t append(AccountId account, std::span<const ChangeRecord> changes) = 0;
    // A snapshot taken now. The caller means to read first after `read_after` (a client's
    // cursor, whose stamp it checks first): a backend may read those as the snapshot opens.
    virtual std::unique_ptr<ChangeSnapshot> snapshot(AccountId account,
                                                     std::int64_t read_after) = 0;
    std::unique_ptr<ChangeSnapshot> snapshot(AccountId account) { return snapshot(account, 0); }
    // append() (when there are changes), then snapshot() once they committed: a backend may do
    // both in one trip to its database.
    virtual std::unique_ptr<ChangeSnapshot> append_then_snapshot(
        AccountId account, std::span<const ChangeRecord> changes, std::int64_t read_after) {
        if (!changes.empty()) append(account, changes);
        return snapshot(account, read_after);
    }

    // How many calls at once it serves best, where that is fewer than a server would make;
    // 0 when more at once never hurts.
    virtual std::size_t concurrency() const { return 0; }
};

}  // namespace tallyfern::sync
