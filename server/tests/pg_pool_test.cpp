/*
 * Checks that a pool with a single connection serves its waiting callers in turn, by queueing four
 * threads behind a held lease.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "pg_db.h"
#include "support/test_backend.h"

namespace {

using namespace tallyfern::sync;

// Spins until `done` holds; the test's own timeout bounds it.
template <class Done>
void until(Done done) {
    while (!done()) std::this_thread::yield();
}

TEST(PgPool, HandsConnectionsOutInTheOrderCallersCame) {
    if (!sync_test::testing_postgres()) GTEST_SKIP() << "PostgreSQL only";
    PgPool pool(sync_test::TestPostgres::instance().create_database(), 1, [](PgConnection&) {});
    auto held = pool.take();
    std::mutex order_mutex;
    std::vector<int> order;
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&, i] {
            auto lease = pool.take();
            // The lease is declared before this lock and so outlives it, which means each number
            // is recorded before the next caller can get the connection.
            std::lock_guard lock(order_mutex);
            order.push_back(i);
        });
        // Without this wait the threads could reach take() in any order, and the expected sequence
        // would be down to chance.
        until([&] { return pool.waiting() == static_cast<std::size_t>(i + 1); });
    }
    held.reset();
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(pool.waiting(), 0u);
}

}  // namespace
