/*
 * Serves scripted HTTP replies to tests from a background thread. The constructor binds and
 * listens before it starts the thread, which accepts one connection at a time, reads a whole
 * request, asks the callback for a reply, records the request and then answers. The recorded
 * requests and the stop flag are shared with the test's thread under one mutex, and a condition
 * variable announces new requests. The destructor sets the flag and writes to a pipe that the
 * thread's polls also watch, then joins the thread before closing the descriptors.
 */
#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace tallyfern::tests {

namespace {

// A bound on every wait, so that a broken client fails the test instead of hanging it.
constexpr auto kPatience = std::chrono::seconds(20);

// Returns a socket that is bound but not yet listening; the caller has to close it. On failure it
// throws and leaves no descriptor open.
int bound_loopback_socket() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which port_of then reads back.
    address.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        throw std::runtime_error("bind failed");
    }
    return fd;
}

int port_of(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

std::string lower(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which bytes above 0x7F would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool send_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, so the loop goes on from sent. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE that would end the test program.
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // the client went away, as a cancelled one does
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

// Parses "METHOD target HTTP/1.1" and the header lines of a request head.
ReceivedRequest parse_head(const std::string& head) {
    ReceivedRequest request;
    std::size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    const auto space = first.find(' ');
    request.method = first.substr(0, space);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so this takes 6 - 3 - 1 = 2 characters from
    // 4, "/a".
    request.target = first.substr(space + 1, first.rfind(' ') - space - 1);
    // line_end stands at the CRLF before the next header; the loop ends when that CRLF is the last
    // thing in the head.
    while (line_end != std::string::npos && line_end + 2 < head.size()) {
        const std::size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        const std::string line = head.substr(start, line_end - start);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const auto value_start = line.find_first_not_of(' ', colon + 1);
        request.headers[lower(line.substr(0, colon))] =
            value_start == std::string::npos ? "" : line.substr(value_start);
    }
    return request;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(std::function<CannedReply(const ReceivedRequest&)> reply)
    : reply_(std::move(reply)) {
    listener_ = bound_loopback_socket();
    if (listen(listener_, 8) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        close(listener_);
        throw std::runtime_error("listen failed");
    }
    port_ = port_of(listener_);
    // Started last, because serve() uses the listener and the pipe at once. A client may connect
    // before the thread accepts, as the listening socket already queues connections.
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard lock(mutex_);
        // Set before the byte is written, so the thread finds the flag when the pipe wakes it.
        stopping_ = true;
    }
    changed_.notify_all();
    const char byte = 0;
    (void)!write(wake_[1], &byte, 1);
    // The thread may still be polling these descriptors, so they are closed only after it has
    // ended.
    thread_.join();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<ReceivedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can read it while more requests arrive.
    return requests_;
}

bool LoopbackHttpServer::wait_for_requests(std::size_t count) const {
    std::unique_lock lock(mutex_);
    // Returns at once if enough requests are already recorded; the count is for the server's whole
    // life, not from this call on.
    return changed_.wait_for(lock, kPatience, [&] { return requests_.size() >= count; });
}

bool LoopbackHttpServer::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void LoopbackHttpServer::serve() {
    while (!stopping()) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // An interrupted poll and a stop both go back to the loop condition, which decides whether
        // to leave.
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) continue;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        handle(connection);
        close(connection);
    }
}

void LoopbackHttpServer::handle(int connection) {
    // Reads until the head is complete and the body has its announced length, or the peer or
    // the server stops.
    std::string data;
    std::size_t head_end = std::string::npos;
    // Total bytes needed from the start of data, head included; set once the head is complete.
    std::size_t wanted = 0;
    ReceivedRequest request;
    for (;;) {
        if (head_end == std::string::npos) {
            head_end = data.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                // The extra 2 keeps the CRLF of the last header line, so parse_head finds every
                // line ended alike.
                request = parse_head(data.substr(0, head_end + 2));
                const auto length = request.headers.find("content-length");
                // With the blank line found at 40 and a Content-Length of 5, wanted is 40 + 4 + 5
                // = 49 and the body is the 5 bytes from 44.
                wanted = head_end + 4 +
                         (length == request.headers.end() ? 0 : std::stoul(length->second));
            }
        }
        if (head_end != std::string::npos && data.size() >= wanted) break;
        pollfd fds[2] = {{connection, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // The byte in the pipe is never read, so a stop seen here is seen again by the poll in
        // serve().
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) return;
        char chunk[65536];
        const ssize_t n = recv(connection, chunk, sizeof chunk, 0);
        // A peer that leaves before its request is complete is dropped without being recorded.
        if (n <= 0) return;
        data.append(chunk, static_cast<std::size_t>(n));
    }
    request.body = data.substr(head_end + 4, wanted - head_end - 4);
    // Called without the mutex, so the callback may itself use requests(), which does not yet
    // include this request.
    const CannedReply reply = reply_(request);
    {
        std::lock_guard lock(mutex_);
        // Recorded before anything is sent, so a client that has its answer can count on finding
        // the request in requests().
        requests_.push_back(request);
    }
    changed_.notify_all();

    if (reply.hold) {
        // Stays silent until the client gives up or the server stops.
        pollfd fds[2] = {{connection, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        poll(fds, 2, -1);
        return;
    }
    std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                           "\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) response += name + ": " + value + "\r\n";
    if (reply.send_length) {
        // Without this header the client learns the end of the body from serve() closing the
        // connection.
        response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    }
    response += "\r\n" + reply.body;
    send_all(connection, response);
}

int closed_loopback_port() {
    const int fd = bound_loopback_socket();
    const int port = port_of(fd);
    close(fd);  // bound but never listening: nothing answers there now
    return port;
}

}  // namespace tallyfern::tests
