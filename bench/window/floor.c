// The floor of this stack, as the reference for the window benchmarks: a GTK window
// with one WebKitGTK web view showing a tiny page from a custom scheme, and one
// message channel with reply whose answers are made on a worker thread (or, with
// --main-thread, on the main thread). The page stores a JSON text with "store:…"
// and gets it back with "get"; any other message is answered with a one-row reply.
// WebKitWebDriver launches it with --automation, as it launches the app.
// Build: see scripts/bench-window.sh.
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Floor</title></head>"
    "<body><h1 class=\"brand\">Floor</h1><p>A tiny page.</p></body></html>";

static WebKitWebView* view;
static GThreadPool* workers;
static gboolean on_main_thread;
static char* stored; // only touched by one request at a time: the page awaits each one

typedef struct {
    char* message;
    char* answer;
    WebKitScriptMessageReply* reply;
    JSCContext* context;
} Request;

static void serve_page(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    GInputStream* body = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, NULL);
    webkit_uri_scheme_request_finish(request, body, sizeof kPage - 1, "text/html");
    g_object_unref(body);
}

static char* answer_for(const char* message) {
    if (g_str_has_prefix(message, "store:")) {
        g_free(stored);
        stored = g_strdup(message + strlen("store:"));
        return g_strdup("null");
    }
    if (strcmp(message, "get") == 0) return g_strdup(stored != NULL ? stored : "null");
    return g_strdup("{\"1\":1}");
}

static gboolean send_reply(gpointer data) {
    Request* request = data;
    // The same call as the app's host makes, so both pay the same for turning text into a string.
    GBytes* bytes = g_bytes_new_static(request->answer, strlen(request->answer));
    JSCValue* value = jsc_value_new_string_from_bytes(request->context, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(request->reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(request->reply);
    g_object_unref(request->context);
    g_free(request->message);
    g_free(request->answer);
    g_free(request);
    return G_SOURCE_REMOVE;
}

static void work(gpointer data, gpointer unused) {
    (void)unused;
    Request* request = data;
    request->answer = answer_for(request->message);
    g_idle_add(send_reply, request);
}

static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer unused) {
    (void)manager;
    (void)unused;
    Request* request = g_new0(Request, 1);
    request->message = jsc_value_to_string(message);
    request->reply = webkit_script_message_reply_ref(reply);
    request->context = g_object_ref(jsc_value_get_context(message));
    if (on_main_thread) {
        request->answer = answer_for(request->message);
        send_reply(request);
    } else {
        g_thread_pool_push(workers, request, NULL);
    }
    return TRUE;
}

static WebKitWebView* on_create_web_view(WebKitAutomationSession* session, gpointer unused) {
    (void)session;
    (void)unused;
    return view;
}

static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session,
                                  gpointer unused) {
    (void)context;
    (void)unused;
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), NULL);
}

int main(int argc, char** argv) {
    gboolean automation = FALSE;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--automation") == 0) automation = TRUE;
        if (strcmp(argv[i], "--main-thread") == 0) on_main_thread = TRUE;
    }
    gtk_init(&argc, &argv);
    workers = g_thread_pool_new(work, NULL, 4, FALSE, NULL);

    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "floor", serve_page, NULL, NULL);
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "floor", NULL);
    g_signal_connect(content, "script-message-with-reply-received::floor",
                     G_CALLBACK(on_message), NULL);
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                        "user-content-manager", content,
                                        "is-controlled-by-automation", automation, NULL));

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 720);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_uri(view, "floor://app/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
