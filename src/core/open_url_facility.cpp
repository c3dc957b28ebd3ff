/*
 * Carries a click on a link from the page to the system's handler. The script cancels the click
 * and calls url|open over the page's bridge; the command checks the arguments and the scope, then
 * passes the address to the given function. The script's list of schemes only picks which clicks
 * are routed, while the context's openUrlScope decides what is opened.
 */
#include "core/open_url_facility.hpp"

namespace qv {

namespace {

// Acts only on links the page left alone: default not prevented, primary
// button, no Meta/Alt, and a "_blank" target or Ctrl/Shift held.
constexpr std::string_view kClickScript = R"JS((function () {
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find(function (node) { return node instanceof HTMLAnchorElement; });
    if (!anchor || !anchor.href) return;
    const base = document.querySelector('base[target]');
    const target = anchor.getAttribute('target') || (base ? base.getAttribute('target') : null);
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    const url = new URL(anchor.href);
    if (['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) {
      event.preventDefault();
      window.__QUORVEL_BRIDGE__.call('url|open', { url: url.href });
    }
  });
})();
)JS";

}  // namespace

ShellPlugin openUrlFacility(std::function<void(const std::string& url)> openWithSystem) {
  ShellPlugin plugin{"url", std::string(kClickScript), {}};
  // The handler takes the function over by move, because it is called after openUrlFacility has
  // returned.
  plugin.commands.emplace(kOpenUrlCommand,
                          [open = std::move(openWithSystem)](const nlohmann::json& args, const AppContext& context) {
                            // The arguments are const, and operator[] on a const json object needs
                            // a key that exists, so contains has to be asked first.
                            if (!args.is_object() || !args.contains("url") || !args["url"].is_string())
                              throw CommandError("url|open needs a url text");
                            // A "with" that is null counts as not given.
                            if (args.contains("with") && !args["with"].is_null())
                              throw CommandError("opening with a chosen program is not allowed");
                            const std::string url = args["url"].get<std::string>();
                            // The whole address is matched against the scope's patterns, and the
                            // refusal repeats it to the caller.
                            if (!context.openUrlScope.permits(url))
                              throw CommandError("not allowed to open url " + url);
                            open(url);
                            return nlohmann::json();
                          });
  return plugin;
}

}  // namespace qv
