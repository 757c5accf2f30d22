/*
 * Chooses the database the tests run on and supplies fresh stores for them. For PostgreSQL it sets
 * up one private cluster on first use, in a temporary directory, and gives each store a database
 * of its own there. A forked guard process holds one end of a pipe and removes the cluster if the
 * test process dies without doing so. The shell commands for the server tools go through run(),
 * which changes user when started as root.
 */
#include "support/test_backend.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "open_storage.h"
#include "pg_db.h"

namespace sync_test {
namespace {

const std::filesystem::path kBin = "/usr/lib/postgresql/15/bin";

std::string in_quotes(const std::string& text) { return "'" + text + "'"; }

}  // namespace

bool testing_postgres() {
    const char* backend = std::getenv("TALLYFERN_SYNC_TEST_BACKEND");
    // An unset variable or another value means SQLite.
    return backend && std::string_view(backend) == "postgresql";
}

TestPostgres& TestPostgres::instance() {
    // Built on the first call and destroyed at normal exit, so a run on SQLite never starts a
    // cluster.
    static TestPostgres cluster;
    return cluster;
}

TestPostgres::TestPostgres() {
    if (!std::filesystem::exists(kBin / "initdb")) {
        throw std::runtime_error("PostgreSQL 15 is not installed (no " +
                                 (kBin / "initdb").string() + ")");
    }
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() / ("tallyfern-pg-" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
    try {
        // The guard comes before the cluster, so that a process killed during setup is cleaned up
        // after as well.
        guard();
        initialise();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the cleanup has
        // to happen here.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        if (guard_ >= 0) close(guard_);  // stops whatever half-started
        throw;
    }
}

void TestPostgres::initialise() {
    // initdb refuses to run as root. run() switches to the postgres user in that case, who then
    // needs to own the directory to write in it.
    if (geteuid() == 0) {
        const passwd* postgres = getpwnam("postgres");
        if (!postgres || chown(dir_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
            throw std::runtime_error("cannot hand the test cluster's directory to postgres");
        }
    }
    if (run(in_quotes((kBin / "initdb").string()) + " -D " + in_quotes((dir_ / "data").string()) +
            " -U tallyfern -A trust -E UTF8 --locale=C > " +
            in_quotes((dir_ / "initdb.log").string()) + " 2>&1") != 0) {
        throw std::runtime_error("initdb failed for the test cluster");
    }
    start();
}

TestPostgres::~TestPostgres() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    // Done here: the guard leaves without doing anything.
    if (write(guard_, "q", 1) != 1) {
    }
    close(guard_);
}

// The guard waits on a pipe whose only writer is this process, so it reads the end of the
// pipe as soon as this process is gone, killed or not. It runs in a session of its own, so that
// killing the test's process group leaves it standing. Only async-signal-safe calls after fork.
void TestPostgres::guard() {
    int ends[2];
    // Close-on-exec keeps the pipe out of the programs started later. A database server that
    // inherited the writing end would hold it open, and the guard would never see the end.
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the cluster's guard");
    // Put together before the fork, since building strings allocates memory, which is not
    // async-signal-safe.
    std::string cleanup =
        as_owner(in_quotes((kBin / "pg_ctl").string()) + " -D " +
                 in_quotes((dir_ / "data").string()) + " -m immediate -w stop > /dev/null 2>&1") +
        "; rm -rf " + in_quotes(dir_.string());
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start the cluster's guard");
    if (pid == 0) {
        setsid();
        // The child must drop its own copy of the writing end, or its read would never reach the
        // end of the pipe.
        close(ends[1]);
        char said = 0;
        ssize_t got;
        while ((got = read(ends[0], &said, 1)) < 0 && errno == EINTR) {
        }
        // A "q" means the destructor has already cleaned up. A read of 0 bytes means the writer is
        // gone, and the cleanup command runs.
        if (got == 1 && said == 'q') _exit(0);
        execl("/bin/sh", "sh", "-c", cleanup.c_str(), static_cast<char*>(nullptr));
        // Reached only if the shell cannot be started. _exit skips the exit handlers and static
        // destructors copied from the parent.
        _exit(127);
    }
    close(ends[0]);
    guard_ = ends[1];
}

// The prefix covers just the command it stands before, so the rm that guard() appends still runs
// as the calling user.
std::string TestPostgres::as_owner(const std::string& command) const {
    // The server refuses to run as root.
    return (geteuid() == 0 ? "setpriv --reuid=postgres --regid=postgres --init-groups " : "") +
           command;
}

int TestPostgres::run(const std::string& command) const {
    return std::system(as_owner(command).c_str());
}

// The empty listen_addresses turns TCP off and the socket lies in the cluster's own directory, so
// clusters of parallel runs do not compete for a port. Waiting with -w lets callers connect as
// soon as this returns.
void TestPostgres::start() {
    // Room for several servers with full pools at once.
    std::string options = "-k " + dir_.string() + " -c listen_addresses= -c max_connections=300";
    if (run(in_quotes((kBin / "pg_ctl").string()) + " -D " + in_quotes((dir_ / "data").string()) +
            " -o \"" + options + "\" -l " + in_quotes((dir_ / "server.log").string()) +
            " -w start > /dev/null") != 0) {
        throw std::runtime_error("PostgreSQL did not start; see " + (dir_ / "server.log").string());
    }
}

void TestPostgres::stop(std::string_view mode) {
    run(in_quotes((kBin / "pg_ctl").string()) + " -D " + in_quotes((dir_ / "data").string()) +
        " -m " + std::string(mode) + " -w stop > /dev/null 2>&1");
}

std::string TestPostgres::url_of(const std::string& database) const {
    // A host that is a directory makes libpq connect through the Unix socket there, matching the
    // -k option in start().
    return "postgresql:///" + database + "?host=" + dir_.string() + "&user=tallyfern";
}

std::string TestPostgres::create_database() {
    std::string name = "sync_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
    // A new database is created over a connection to an existing one, here the "postgres" database
    // that initdb makes.
    tallyfern::sync::PgConnection admin(url_of("postgres"));
    admin.exec("CREATE DATABASE " + name);
    return url_of(name);
}

std::string TestPostgres::dump(const std::string& url) {
    std::string file = (dir_ / ("dump-" + std::to_string(++dumps_))).string();
    // The custom format of -Fc is one that pg_restore can read; a plain SQL dump is not.
    if (run(in_quotes((kBin / "pg_dump").string()) + " -Fc -f " + in_quotes(file) + " " +
            in_quotes(url)) != 0) {
        throw std::runtime_error("pg_dump failed");
    }
    return file;
}

void TestPostgres::restore(const std::string& url, const std::string& file) {
    // Existing objects are dropped and created again inside the same database, so its URL stays
    // valid, and --if-exists avoids errors for those already absent.
    if (run(in_quotes((kBin / "pg_restore").string()) + " --clean --if-exists -d " +
            in_quotes(url) + " " + in_quotes(file)) != 0) {
        throw std::runtime_error("pg_restore failed");
    }
}

std::unique_ptr<tallyfern::sync::Storage> fresh_storage(const std::filesystem::path& dir,
                                                        std::string* location) {
    std::string db = testing_postgres() ? TestPostgres::instance().create_database()
                                        : (dir / "sync.db").string();
    // The caller can keep this string to open the same store again later; passing null skips it.
    if (location) *location = db;
    return tallyfern::sync::open_storage(db);
}

}  // namespace sync_test
