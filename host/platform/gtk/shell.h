// The GTK application: one window "main" with one web view, single instance.
#pragma once

#include <memory>

#include "command_table.h"
#include "db.h"

namespace tallyfern::gtk {

struct ShellOptions {
    bool automation = false;  // driven by WebKitWebDriver (test builds only)
};

// Runs the application until it ends; returns the process exit status.
int run_shell(const ShellOptions& options);

}  // namespace tallyfern::gtk
