// olvanto-display: shows one web page in a window plugged (XEmbed) into a window of the plug-in's editor.
//
//   olvanto-display <root address> <X window id> <parent process id>
//
// Nothing is shown until the first "load"; navigation stays below the root. Commands come on standard input,
// one a line: "load <address>" shows a page below the root, "drag <file URI>" starts dragging that file
// out of the window while a mouse button is held on the page. Answers go to standard output, one a line:
// "loaded" once a page has finished loading, "drag-started", or "drag-failed <reason>". The program ends at
// the end of its input (the plug-in closed its pipe or went away) and when its parent process dies. Every
// wait is the GLib main loop's, on its file descriptors.

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <glib-unix.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{
struct PageWindow
{
    std::string root;
    GtkWidget* plug = nullptr;
    WebKitWebView* view = nullptr;
    std::string pendingInput;
    GdkEvent* heldButton = nullptr; // the press of the button held on the page, if one is
    std::string draggedUri;
};

void answer (const std::string& line)
{
    const auto text = line + "\n";
    const char* data = text.data();
    auto left = text.size();
    while (left > 0)
    {
        const auto written = ::write (STDOUT_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // the plug-in has gone; the end of input follows
        data += written;
        left -= (size_t) written;
    }
}

bool isBelowRoot (const PageWindow& display, const char* uri)
{
    if (uri == nullptr)
        return false;
    const std::string address (uri);
    const auto rootWithoutSlash = display.root.substr (0, display.root.size() - 1);
    return address == "about:blank" || address.rfind (display.root, 0) == 0 || address == rootWithoutSlash;
}

gboolean decidePolicy (WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    const auto& display = *static_cast<PageWindow*> (data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    {
        webkit_policy_decision_ignore (decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    {
        auto* action = webkit_navigation_policy_decision_get_navigation_action (
            WEBKIT_NAVIGATION_POLICY_DECISION (decision));
        auto* request = webkit_navigation_action_get_request (action);
        if (! isBelowRoot (display, webkit_uri_request_get_uri (request)))
        {
            webkit_policy_decision_ignore (decision);
            return TRUE;
        }
    }
    return FALSE;
}

void loadChanged (WebKitWebView*, WebKitLoadEvent event, gpointer)
{
    if (event == WEBKIT_LOAD_FINISHED)
        answer ("loaded");
}

void webProcessEnded (WebKitWebView*, WebKitWebProcessTerminationReason, gpointer)
{
    // The plug-in sees the end of this program and offers to start it again.
    std::exit (3);
}

gboolean buttonPressed (GtkWidget*, GdkEventButton* event, gpointer data)
{
    auto& display = *static_cast<PageWindow*> (data);
    if (event->type == GDK_BUTTON_PRESS)
    {
        if (display.heldButton != nullptr)
            gdk_event_free (display.heldButton);
        display.heldButton = gdk_event_copy (reinterpret_cast<GdkEvent*> (event));
    }
    return FALSE; // the page gets it as well
}

gboolean buttonReleased (GtkWidget*, GdkEventButton*, gpointer data)
{
    auto& display = *static_cast<PageWindow*> (data);
    if (display.heldButton != nullptr)
        gdk_event_free (display.heldButton);
    display.heldButton = nullptr;
    return FALSE;
}

void giveDraggedFile (GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer data)
{
    const auto& display = *static_cast<PageWindow*> (data);
    gchar* uris[] = { const_cast<gchar*> (display.draggedUri.c_str()), nullptr };
    gtk_selection_data_set_uris (selection, uris);
}

void startDrag (PageWindow& display, const std::string& uri)
{
    if (uri.rfind ("file:///", 0) != 0)
    {
        answer ("drag-failed not a file address");
        return;
    }
    if (display.heldButton == nullptr)
    {
        answer ("drag-failed no mouse button is held on the page");
        return;
    }

    display.draggedUri = uri;
    auto* targets = gtk_target_list_new (nullptr, 0);
    gtk_target_list_add_uri_targets (targets, 0);
    const auto& press = display.heldButton->button;
    // The drag's source is the plug window, not the web view, whose own drag handlers expect drags of its own.
    auto* context = gtk_drag_begin_with_coordinates (display.plug, targets, GDK_ACTION_COPY, (gint) press.button,
                                                     display.heldButton, -1, -1);
    gtk_target_list_unref (targets);
    answer (context != nullptr ? "drag-started" : "drag-failed the window system refused the drag");
}

void runCommand (PageWindow& display, const std::string& line)
{
    const auto space = line.find (' ');
    const auto verb = line.substr (0, space);
    const auto argument = space == std::string::npos ? std::string() : line.substr (space + 1);

    if (verb == "load" && isBelowRoot (display, argument.c_str()))
        webkit_web_view_load_uri (display.view, argument.c_str());
    else if (verb == "drag")
        startDrag (display, argument);
}

gboolean readCommands (gint fd, GIOCondition, gpointer data)
{
    auto& display = *static_cast<PageWindow*> (data);
    char buffer[4096];
    const auto got = ::read (fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return G_SOURCE_CONTINUE;
    if (got <= 0)
    {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }

    display.pendingInput.append (buffer, (size_t) got);
    for (auto end = display.pendingInput.find ('\n'); end != std::string::npos; end = display.pendingInput.find ('\n'))
    {
        const auto line = display.pendingInput.substr (0, end);
        display.pendingInput.erase (0, end + 1);
        runCommand (display, line);
    }
    if (display.pendingInput.size() > 65536)
        display.pendingInput.clear(); // no command is that long
    return G_SOURCE_CONTINUE;
}

gboolean quitOnSignal (gpointer)
{
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

bool startsWithHttpRoot (const std::string& root)
{
    return root.rfind ("http://127.0.0.1:", 0) == 0 && root.back() == '/';
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: olvanto-display <root address> <X window id> <parent process id>\n");
        return 2;
    }

    // Ends with the plug-in's process, whichever way that goes.
    const auto parent = (pid_t) std::strtol (argv[3], nullptr, 10);
    ::prctl (PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        return 1;

    // Nothing of the host's is this program's business but the two pipes.
    ::close_range (3, ~0U, 0);

    PageWindow display;
    display.root = argv[1];
    const auto window = (Window) std::strtoul (argv[2], nullptr, 0);
    if (! startsWithHttpRoot (display.root) || window == 0)
    {
        std::fprintf (stderr, "olvanto-display: bad arguments\n");
        return 2;
    }

    if (! gtk_init_check (&argc, &argv))
    {
        std::fprintf (stderr, "olvanto-display: cannot open the display\n");
        return 4;
    }

    g_unix_signal_add (SIGTERM, quitOnSignal, nullptr);
    g_unix_signal_add (SIGINT, quitOnSignal, nullptr);
    g_unix_fd_add (STDIN_FILENO, (GIOCondition) (G_IO_IN | G_IO_HUP | G_IO_ERR), readCommands, &display);

    display.plug = gtk_plug_new (window);
    g_signal_connect (display.plug, "drag-data-get", G_CALLBACK (giveDraggedFile), &display);
    g_signal_connect (display.plug, "destroy", G_CALLBACK (gtk_main_quit), nullptr);

    auto* settings = webkit_settings_new();
    // Drawn in software: an X server without GL (a virtual one, a remote one) shows the page all the same.
    webkit_settings_set_hardware_acceleration_policy (settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras (settings, FALSE);
    display.view = WEBKIT_WEB_VIEW (webkit_web_view_new_with_settings (settings));
    g_object_unref (settings);

    g_signal_connect (display.view, "decide-policy", G_CALLBACK (decidePolicy), &display);
    g_signal_connect (display.view, "load-changed", G_CALLBACK (loadChanged), nullptr);
    g_signal_connect (display.view, "web-process-terminated", G_CALLBACK (webProcessEnded), nullptr);
    g_signal_connect (display.view, "button-press-event", G_CALLBACK (buttonPressed), &display);
    g_signal_connect (display.view, "button-release-event", G_CALLBACK (buttonReleased), &display);

    gtk_container_add (GTK_CONTAINER (display.plug), GTK_WIDGET (display.view));
    gtk_widget_show_all (display.plug);

    gtk_main();
    return 0;
}
