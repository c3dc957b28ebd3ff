// The window "main" with its web view, on GTK 3 and WebKitGTK.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "core/download_file.hpp"
#include "core/page_language.hpp"
#include "core/page_permissions.hpp"
#include "platform/gtk/scheme.hpp"
#include "platform/platform.hpp"

namespace qv::platform {

namespace {

std::string pageAddress(const WindowConfig& window) {
  return std::string(kOwnOrigin) + "/" + window.page;
}

// The page stays on its own origin: other addresses go to the system's
// handler through the bridge, never into this window, and no second window opens.
// A file the page made itself (an export) is saved as a download.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view address = uri ? uri : "";
    if (isOwnDownload(address)) {
      webkit_policy_decision_download(decision);
      return TRUE;
    }
    if (!isOwnPage(address)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// The camera for the app's own pages (door check-in); every other request,
// and every other kind of permission, is refused.
gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  bool allow = false;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    const char* page = webkit_web_view_get_uri(view);
    const MediaRequest media{
        .audio =
            webkit_user_media_permission_is_for_audio_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)) != FALSE,
        .video =
            webkit_user_media_permission_is_for_video_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)) != FALSE};
    allow = grantsMediaCapture(page ? page : "", media);
  }
  if (allow)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

// The person's download folder: $XDG_DOWNLOAD_DIR when set, else the desktop's
// configured one, else the home folder.
std::filesystem::path downloadFolder() {
  if (const char* dir = g_getenv("XDG_DOWNLOAD_DIR"); dir && *dir) return dir;
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return dir;
  return g_get_home_dir();
}

// A download that cannot be saved is told in a dialog over the window, never dropped in silence.
void tellNotSaved(WebKitDownload* download, const std::string& what) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(webkit_download_get_web_view(download)));
  GtkWidget* dialog =
      gtk_message_dialog_new(gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr,
                             static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", "The file could not be saved.");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", what.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "File not saved");
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

// Downloads are the one way the page writes to disk: into the download folder,
// under a safe name that never replaces an existing file.
gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  const auto folder = downloadFolder();
  std::error_code error;
  const auto path = reserveDownloadPath(folder, suggested ? suggested : "", error);
  if (!path) {
    tellNotSaved(download, "“" + safeDownloadName(suggested ? suggested : "") + "” could not be saved in " +
                               folder.string() + ": " + error.message() + ".");
    webkit_download_cancel(download);
    return TRUE;
  }
  gchar* uri = g_filename_to_uri(path->c_str(), nullptr, nullptr);
  // The reserved empty file is ours to replace.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

// Writing the file can still fail (a full disk). Only a file the shell set out
// to save is told: a download refused before it had a place (the page asking
// to save anything but a file it made) fails by design, and a cancel is the
// shell's own, already told.
void onDownloadFailed(WebKitDownload* download, GError* error, gpointer) {
  const char* destination = webkit_download_get_destination(download);
  if (!destination || g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  gchar* file = g_filename_from_uri(destination, nullptr, nullptr);
  tellNotSaved(download, std::string(file ? file : destination) + " could not be written: " + error->message + ".");
  g_free(file);
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(onDownloadFailed), nullptr);
}

// window.print() opens the system's print dialog, which also saves as PDF.
gboolean onPrint(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  webkit_print_operation_run_dialog(operation, gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr);
  return TRUE;
}

GdkPixbuf* pixbufOf(const RgbaImage& image) {
  GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height, image.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

// Web storage persists between runs under $XDG_DATA_HOME/quorvel. Pages get
// a real language even on a machine whose locale is C.
WebKitWebContext* webContextWithStorage() {
  const std::string data = std::string(g_get_user_data_dir()) + "/quorvel";
  const std::string cache = std::string(g_get_user_cache_dir()) + "/quorvel";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  if (const auto language = fallbackPageLanguage(g_getenv)) {
    const char* languages[] = {language->c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
  }
  return context;
}

// The page's background colour (0xRRGGBB), painted by the window and the web view until the page paints.
constexpr unsigned kPageBackground = QV_PAGE_BACKGROUND_RGB;

void paintBackground(GtkWidget* window, GtkWidget* view) {
  const GdkRGBA colour{((kPageBackground >> 16) & 0xff) / 255.0, ((kPageBackground >> 8) & 0xff) / 255.0,
                       (kPageBackground & 0xff) / 255.0, 1.0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &colour);
  gchar* rule = g_strdup_printf("window { background-color: #%06x; }", kPageBackground);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, rule, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  g_free(rule);
}

GtkWidget* makeWebView(WebKitWebContext* context, const ShellApp& app, const WindowConfig& window) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  for (const auto& script : app.pageScripts) {
    WebKitUserScript* user = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user);
    webkit_user_script_unref(user);
  }
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  registerMessageChannel(content, WEBKIT_WEB_VIEW(view), app, window.label.c_str());
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  g_signal_connect(view, "print", G_CALLBACK(onPrint), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), nullptr);
  return view;
}

GtkWidget* makeWindow(const WindowConfig& config, const std::optional<RgbaImage>& icon) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
  gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
  GdkGeometry hints{};
  hints.min_width = config.minWidth;
  hints.min_height = config.minHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  if (icon) {
    GdkPixbuf* pixbuf = pixbufOf(*icon);
    gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
    g_object_unref(pixbuf);
  }
  return window;
}

// Destroying the window (rather than leaving the loop) lets the web view
// flush its storage before the process ends. Ctrl+C in the terminal that
// started the window ends it the same way.
gboolean onTerminate(gpointer windowSlot) {
  // The slot is cleared once the window is gone, so a second signal is harmless.
  if (auto* window = *static_cast<GtkWidget**>(windowSlot)) gtk_widget_destroy(window);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int runApplication(const ShellApp& app) {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    throw ShellBuildError(std::string("cannot open display") + (display ? std::string(" ") + display : ""));
  }
  const WindowConfig* main = nullptr;
  for (const auto& window : app.context.config.windows)
    if (window.label == "main") main = &window;
  if (!main) throw ShellBuildError("the configuration has no window \"main\"");

  WebKitWebContext* context = webContextWithStorage();
  registerOwnScheme(context, app, main->label.c_str());
  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
  GtkWidget* window = makeWindow(*main, app.context.windowIcon);
  GtkWidget* view = makeWebView(context, app, *main);
  g_object_unref(context);
  paintBackground(window, view);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  static GtkWidget* windowSlot = window;
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&windowSlot));
  g_unix_signal_add(SIGTERM, onTerminate, &windowSlot);
  g_unix_signal_add(SIGINT, onTerminate, &windowSlot);

  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), pageAddress(*main).c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

}  // namespace qv::platform
