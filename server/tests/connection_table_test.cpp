/*
 * Checks whom the connection table drops to make room for a newcomer. Each test fills a table with
 * small caps, gives the entries different byte counts or a busy mark, admits one more connection
 * and looks at which shed callbacks ran.
 */
#include "connection_table.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using tallyfern::sync::ConnectionCaps;
using tallyfern::sync::ConnectionTable;
using tallyfern::sync::TrackedConnection;

// `entry` is null when the table refused the connection. The flag is shared because the callback
// keeps its own pointer to it, which stays valid when this struct is moved or destroyed.
struct Admitted {
    std::shared_ptr<TrackedConnection> entry;
    std::shared_ptr<bool> shed = std::make_shared<bool>(false);
};

Admitted admit(ConnectionTable& table, const std::string& address, std::size_t received = 0) {
    Admitted admitted;
    // There is no real socket here, so -1 is passed and only the bytes reported through received()
    // count.
    admitted.entry = table.admit(address, -1, [shed = admitted.shed] { *shed = true; });
    if (admitted.entry) admitted.entry->received(received);
    return admitted;
}

TEST(ConnectionTable, WhenFullTheWaitingConnectionThatSentLeastIsShed) {
    ConnectionTable table(ConnectionCaps{3, 100});
    Admitted talker = admit(table, "10.0.0.1", 500);
    Admitted quiet = admit(table, "10.0.0.2", 30);
    Admitted busy = admit(table, "10.0.0.3", 0);
    // Busy has sent 0 bytes, fewer than quiet with 30, so without this mark it would be the one to
    // go.
    busy.entry->set_busy(true);
    Admitted newcomer = admit(table, "10.0.0.4");
    ASSERT_TRUE(newcomer.entry);
    EXPECT_TRUE(*quiet.shed);
    EXPECT_FALSE(*talker.shed);
    EXPECT_FALSE(*busy.shed);  // working on a request: never shed
    EXPECT_EQ(table.size(), 3u);
    table.leave(quiet.entry);  // its session ending later changes nothing
    EXPECT_EQ(table.size(), 3u);
}

TEST(ConnectionTable, NobodyToShedRefusesTheNewcomer) {
    ConnectionTable table(ConnectionCaps{1, 100});
    Admitted busy = admit(table, "10.0.0.1");
    busy.entry->set_busy(true);
    EXPECT_FALSE(admit(table, "10.0.0.2").entry);
    // Leaving frees the only slot, so the address refused just before is now let in.
    table.leave(busy.entry);
    EXPECT_TRUE(admit(table, "10.0.0.2").entry);
}

TEST(ConnectionTable, OneAddressShedsOnlyItsOwnConnections) {
    ConnectionTable table(ConnectionCaps{100, 2});
    Admitted other = admit(table, "10.0.0.9", 0);
    Admitted first = admit(table, "10.0.0.1", 40);
    Admitted second = admit(table, "10.0.0.1", 20);
    Admitted third = admit(table, "10.0.0.1");
    ASSERT_TRUE(third.entry);
    EXPECT_TRUE(*second.shed);
    EXPECT_FALSE(*first.shed);
    EXPECT_FALSE(*other.shed);  // sent less, but another address's
    // Loopback is every client behind a local proxy: no cap of its own.
    std::vector<Admitted> local;
    // Ten connections are five times the cap of 2, yet none may be dropped.
    for (int i = 0; i < 10; ++i) local.push_back(admit(table, "127.0.0.1"));
    for (const Admitted& a : local) EXPECT_FALSE(*a.shed);
}

TEST(ConnectionTable, BytesWaitingInTheSocketCountAsSent) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ConnectionTable table(ConnectionCaps{2, 100});
    Admitted silent = admit(table, "10.0.0.1", 10);
    Admitted arriving;
    arriving.entry = table.admit("10.0.0.2", pair[0], [shed = arriving.shed] { *shed = true; });
    // received() is never called for this entry. Its 21 bytes lie unread in the socket and must
    // still outweigh the 10 of `silent`; counted as 0, it would be shed instead.
    ASSERT_EQ(write(pair[1], "POST /sync HTTP/1.1\r\n", 21), 21);  // not read by anyone yet
    Admitted next = admit(table, "10.0.0.3");
    EXPECT_TRUE(*silent.shed);
    EXPECT_FALSE(*arriving.shed);
    close(pair[0]);
    close(pair[1]);
}

}  // namespace
