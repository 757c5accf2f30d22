// The open connections, counted per client address, and which one to shed when full.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tallyfern::sync {

// One open connection as the table sees it. The connection updates its own counters; the table
// only reads them when it has to choose whom to shed.
class TrackedConnection {
  public:
    // `socket` is the descriptor, for bytes that arrived but are not read yet; -1 for none.
    TrackedConnection(std::string address, int socket, std::function<void()> shed)
        : address_(std::move(address)), socket_(socket), shed_(std::move(shed)) {}

    // Request bytes received so far, over the connection's whole life.
    void received(std::size_t bytes) { received_ += bytes; }
    // While the server works on a request or writes its answer, the connection is not shed.
    void set_busy(bool busy) { busy_ = busy; }

  private:
    friend class ConnectionTable;

    // What the client has sent: read by the session, or waiting in the socket.
    std::uint64_t sent() const;

    std::string address_;
    int socket_;
    std::function<void()> shed_;  // asks the connection to close; called once at most
    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> received_{0};
    std::atomic<bool> busy_{false};
};

struct ConnectionCaps {
    std::size_t total = 1024;
    // For every address that is not loopback (behind a proxy on the same machine, every client
    // shares the proxy's loopback address).
    std::size_t per_address = 128;
};

// Admits every new connection while there is room. When the server (or the new connection's
// address) is at its cap, it sheds the waiting connection that has sent the least (the oldest
// of equals), so that connections that hold a slot while sending almost nothing cannot lock
// clients out. Bytes still in the socket count as sent, and a connection the server has not
// read from yet is shed last: a client that has just connected and sent its request is not
// taken for a silent one.
class ConnectionTable {
  public:
    explicit ConnectionTable(ConnectionCaps caps) : caps_(caps) {}

    // The new connection's entry, or nullptr when every connection in its way is busy.
    // `shed` is called, from this thread, for a connection that must close to make room.
    std::shared_ptr<TrackedConnection> admit(const std::string& address, int socket,
                                             std::function<void()> shed);
    void leave(const std::shared_ptr<TrackedConnection>& connection);
    std::size_t size() const;

  private:
    using Entries = std::list<std::shared_ptr<TrackedConnection>>;

    // Sheds one waiting connection of `address` (of any, when empty); false when none.
    bool shed_one(const std::string& address);
    void remove(Entries::iterator entry);

    ConnectionCaps caps_;
    mutable std::mutex mutex_;
    Entries entries_;  // oldest first
    std::map<std::string, std::size_t, std::less<>> per_address_;
};

}  // namespace tallyfern::sync
