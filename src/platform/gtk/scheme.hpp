#pragma once
#include <webkit2/webkit2.h>

#include "core/shell.hpp"

namespace qv::platform {

// Answers every request of the own scheme: bridge calls on the IPC host, the
// embedded client files everywhere else.
void registerOwnScheme(WebKitWebContext* context, const ShellApp& app, const char* windowLabel);

// The message channel the bridge falls back to when its requests are blocked.
void registerMessageChannel(WebKitUserContentManager* manager, WebKitWebView* view, const ShellApp& app,
                            const char* windowLabel);

}  // namespace qv::platform
