/*
 * Starts a program with three pipes as its standard streams and lets a test talk to it with
 * blocking calls. Input goes straight to the pipe, while standard output passes through a buffer
 * that fill_buffer extends and read_line cuts into lines. The child sees the end of its input only
 * after close_input, which wait and the destructor also bring about, so output should be read to
 * its end only once the child has a reason to finish.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tallyfern::tests {

namespace {

// Close-on-exec keeps these descriptors out of every spawned program, including other children a
// test may start.
void make_pipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
}

// Setting the descriptor to -1 makes a second call harmless and prevents closing a number that has
// since been reused.
void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Returns what has been gathered at end of file or on a read error; only an interrupted read is
// tried again.
std::string read_to_end(int fd) {
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            text.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return text;
        }
    }
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int in[2], out[2], err[2];
    make_pipe(in);
    make_pipe(out);
    make_pipe(err);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies, so only these three ends reach the child.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // posix_spawn does not search PATH, so argv[0] must be a path. It returns the error number
    // directly instead of setting errno.
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copies of the child's ends. While it held the write end of a pipe,
    // reading that pipe would not reach its end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    output_ = out[0];
    errors_ = err[0];
    // The destructor does not run when a constructor throws, so the pipes are closed here.
    if (rc != 0) {
        close_fd(input_);
        close_fd(output_);
        close_fd(errors_);
        throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(rc));
    }
}

// The pipes are closed before waiting, so a child still reading its input sees the end and can
// exit. pid_ is -1 once wait() has collected the child.
ChildProcess::~ChildProcess() {
    close_fd(input_);
    close_fd(output_);
    close_fd(errors_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

// A pipe may take only part of the text, so the loop goes on with what is left.
void ChildProcess::write_input(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(input_, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("write to child failed");
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ChildProcess::close_input() { close_fd(input_); }

bool ChildProcess::fill_buffer() {
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(output_, chunk, sizeof chunk);
        if (n > 0) {
            buffered_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0 || errno != EINTR) return false;
    }
}

// Bytes after the newline stay buffered: with "a\nb" this returns "a" and keeps "b". A last line
// without a newline gives nullopt and is left for read_rest_of_output.
std::optional<std::string> ChildProcess::read_line() {
    for (;;) {
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        if (!fill_buffer()) return std::nullopt;
    }
}

std::string ChildProcess::read_rest_of_output() {
    std::string rest = std::move(buffered_);
    buffered_.clear();
    return rest + read_to_end(output_);
}

std::string ChildProcess::read_all_errors() { return read_to_end(errors_); }

int ChildProcess::wait() {
    close_input();
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tallyfern::tests
