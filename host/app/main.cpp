// Tallyfern desktop app entry.
#include <cstdlib>
#include <cstring>

#include "platform/gtk/shell.h"

int main(int argc, char** argv) {
    tallyfern::gtk::ShellOptions options;
#ifdef TALLYFERN_AUTOMATION
    options.automation = argc == 2 && std::strcmp(argv[1], "--automation") == 0;
#else
    (void)argc;
    (void)argv;
#endif
    // Either variable would expose the pages to a remote inspector.
    if (!options.automation) {
        unsetenv("WEBKIT_INSPECTOR_SERVER");
        unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    }
    return tallyfern::gtk::run_shell(options);
}
