// Runs a program under test with pipes on its standard streams.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyfern::tests {

// A spawned program with pipes on its standard input, output and error.
class ChildProcess {
  public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    void write_input(std::string_view text);
    void close_input();
    // The next line of standard output without its newline; nullopt at end of output.
    std::optional<std::string> read_line();
    // Everything left on standard output (after read_line's buffer) up to its end.
    std::string read_rest_of_output();
    std::string read_all_errors();
    // Closes standard input if still open and waits; the exit status, or -1 if killed.
    int wait();

  private:
    bool fill_buffer();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    std::string buffered_;
};

}  // namespace tallyfern::tests
