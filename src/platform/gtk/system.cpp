// Operating-system services of the seam on Linux.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/bridge.hpp"
#include "platform/platform.hpp"

namespace qv::platform {

std::string osName() {
  return "linux";
}

void fillRandom(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may return fewer bytes than asked for, so the next pass asks for the rest: after 5
    // of 32 bytes it wants 27 more from offset 5. An interrupted call leaves filled unchanged and
    // is repeated.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
}

namespace {

// Both members point at things the caller of runOnThread holds. The struct itself sits on
// runOnThread's stack, which works because that function joins the thread before it returns.
struct NamedWork {
  const char* name;
  const std::function<void()>* work;
};

void* runNamedWork(void* data) {
  const auto* named = static_cast<NamedWork*>(data);
  // Linux accepts at most 15 characters here. A longer name is rejected, the result is ignored,
  // and the work still runs under the inherited name.
  pthread_setname_np(pthread_self(), named->name);
  (*named->work)();
  return nullptr;
}

}  // namespace

void runOnThread(const char* name, std::size_t stackBytes, const std::function<void()>& work) {
  NamedWork named{name, &work};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int status = pthread_attr_setstacksize(&attributes, stackBytes);
  pthread_t thread{};
  if (status == 0) status = pthread_create(&thread, &attributes, runNamedWork, &named);
  pthread_attr_destroy(&attributes);
  // The pthread calls return their error code instead of setting errno, so status carries the
  // first failure past the cleanup above.
  if (status != 0) throw std::system_error(status, std::generic_category());
  pthread_join(thread, nullptr);
}

void openWithSystemHandler(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    std::string reason = error ? error->message : "no handler";
    g_clear_error(&error);
    throw CommandError("could not open " + url + ": " + reason);
  }
}

int systemIconSize() {
  int width = 0, height = 0;
  // Without a display GTK cannot say; the caller falls back to 32.
  if (!gtk_icon_size_lookup(GTK_ICON_SIZE_DND, &width, &height)) return 0;
  return width;
}

RgbaImage decodePng(std::span<const std::uint8_t> png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) throw std::runtime_error("no PNG loader");
  GError* error = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) && gdk_pixbuf_loader_close(loader, &error);
  // The loader owns the pixbuf and this pointer is borrowed, so on success the loader is released
  // only after packRgba has run. The row stride is passed along because rows may be padded: three
  // RGB pixels fill 9 bytes, yet rows can lie 12 apart.
  GdkPixbuf* pixbuf = written ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!pixbuf) {
    g_clear_error(&error);
    g_object_unref(loader);
    throw std::runtime_error("icon could not be decoded");
  }
  const auto* rows = gdk_pixbuf_read_pixels(pixbuf);
  RgbaImage image =
      packRgba(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), gdk_pixbuf_get_rowstride(pixbuf),
               gdk_pixbuf_get_n_channels(pixbuf), {rows, gdk_pixbuf_get_byte_length(pixbuf)});
  g_object_unref(loader);
  return image;
}

}  // namespace qv::platform
