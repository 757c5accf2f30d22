/* Asks an X11 window, found by its title, to close, as a window manager would
 * (WM_DELETE_WINDOW); Xvfb has no window manager to do it for the tests. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

static Window find_window(Display* display, Window root, const char* title) {
    Window parent, *children = NULL;
    unsigned int count = 0;
    char* name = NULL;
    if (XFetchName(display, root, &name) && name) {
        int match = strcmp(name, title) == 0;
        XFree(name);
        /* GTK's hidden client-leader window carries the title too. */
        XWindowAttributes attributes;
        if (match && XGetWindowAttributes(display, root, &attributes) &&
            attributes.map_state == IsViewable)
            return root;
    }
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; i++)
            found = find_window(display, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: close_window TITLE\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open display\n");
        return 1;
    }
    Window window = find_window(display, DefaultRootWindow(display), argv[1]);
    if (!window) {
        fprintf(stderr, "no window titled %s\n", argv[1]);
        return 1;
    }
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
