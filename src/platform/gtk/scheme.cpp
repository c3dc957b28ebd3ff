/*
 * Answers the page over WebKit, both for addresses of the own scheme and for the script message
 * channel. A bridge request or a channel message becomes a PendingCall, which runCall hands to a
 * worker thread for the bridge; the completion then sends the reply from the main thread. Other
 * addresses are answered at once from the embedded assets. The states and the pending calls point
 * to the ShellApp without owning it, so it must outlive the registrations and any call still
 * running.
 */
#include "platform/gtk/scheme.hpp"

#include <memory>

#include "core/asset_serving.hpp"
#include "core/bridge_message.hpp"

namespace qv::platform {

namespace {

constexpr const char* kScheme = "quorvel";

// One per registered scheme, owned by the web context through the destroy function given at
// registration.
struct SchemeState {
  const ShellApp* app;
  std::string windowLabel;
};

void finish(WebKitURISchemeRequest* request, int status, const HttpAnswer& answer) {
  // g_bytes_new copies the body, so the answer may be gone before WebKit has read the stream.
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  // WebKit reads the type from these headers; the content-type setter alone is not enough.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  // The response takes over the headers, which is why they are not released with the other objects
  // below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  const std::string type = answer.header("Content-Type");
  if (!type.empty()) webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Reads at most one byte more than a call may carry: enough for the bridge to refuse a longer one.
std::string readBody(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return {};
  std::string body;
  char chunk[16384];
  gssize got;
  while (body.size() <= kMaxCallBytes && (got = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr)) > 0)
    body.append(chunk, got);
  // The body stream is handed over with its reference, so it has to be released here.
  g_object_unref(stream);
  return body;
}

std::string headerOf(SoupMessageHeaders* headers, std::string_view name) {
  // The copy gives the C function a terminated string, which a string_view does not promise. A
  // missing header reads the same as an empty one.
  const char* value = headers ? soup_message_headers_get_one(headers, std::string(name).c_str()) : nullptr;
  return value ? value : "";
}

// Text that is not UTF-8 is replaced, not thrown about: nothing may leave the window's loop.
std::string dumpForPage(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

HttpAnswer bridgeAnswer(const BridgeReply& reply) {
  HttpAnswer answer;
  answer.headers = {{"Access-Control-Allow-Origin", std::string(kOwnOrigin)},
                    {"Access-Control-Expose-Headers", std::string(kStatusHeader)},
                    {std::string(kStatusHeader), reply.ok ? "ok" : "error"}};
  // An error text goes out plain and reaches the page's reject as it is. A successful string goes
  // as JSON, with quotes, and the page parses it back.
  if (reply.value.is_string() && !reply.ok) {
    answer.headers.emplace_back("Content-Type", "text/plain");
    answer.body = reply.value.get<std::string>();
  } else {
    answer.headers.emplace_back("Content-Type", "application/json");
    answer.body = dumpForPage(reply.value);
  }
  return answer;
}

// The page that makes a request: its web view's address, narrowed to the
// request's Origin header when WebKit sends one.
std::string callerOf(WebKitURISchemeRequest* request, SoupMessageHeaders* headers) {
  const std::string origin = headerOf(headers, "Origin");
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
  if (!page) return {};
  // A foreign Origin wins over the view's address, so a frame from elsewhere inside an own page
  // counts as foreign. An own Origin does not help a foreign view: its address is still what is
  // returned.
  if (!origin.empty() && origin != kOwnOrigin) return origin;
  return page;
}

// Holds all that the worker needs, copied beforehand, so the worker touches no WebKit object.
// Until the bridge has answered, the reply stands as an error with a null value.
struct PendingCall {
  const ShellApp* app;
  BridgeCall call;
  BridgeReply reply{false, nullptr};
};

// Runs a command off the main thread; the completion lands back on it.
void runCall(std::unique_ptr<PendingCall> pending, GAsyncReadyCallback done, gpointer doneData) {
  GTask* task = g_task_new(nullptr, nullptr, done, doneData);
  // From here the task owns the call and deletes it when the task itself is freed, so done may
  // read the reply only while it holds the result.
  g_task_set_task_data(task, pending.release(), [](gpointer data) { delete static_cast<PendingCall*>(data); });
  g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* pending = static_cast<PendingCall*>(data);
    // Nothing here keeps two calls from running at once on GLib's worker threads, so whatever
    // handle reaches must allow for that.
    pending->reply = pending->app->bridge.handle(pending->call);
    // The boolean only marks the task as finished; the reply itself travels in the task data.
    g_task_return_boolean(task, TRUE);
  });
  // Gives up this function's reference only; GLib keeps its own until the completion has run.
  g_object_unref(task);
}

void answerBridgeRequest(WebKitURISchemeRequest* request, const SchemeState& state) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  auto pending = std::make_unique<PendingCall>();
  pending->app = state.app;
  // Skipping the prefix is valid only because onSchemeRequest has checked it. Unescaping undoes
  // the script's encodeURIComponent, so "url%7Copen" becomes "url|open"; a broken escape gives
  // null and thus an empty command name.
  char* command = g_uri_unescape_string(uri.c_str() + kIpcHostPrefix.size(), nullptr);
  pending->call.command = command ? command : "";
  g_free(command);
  const std::string key = headerOf(headers, kKeyHeader);
  if (!key.empty()) pending->call.key = key;
  pending->call.pageAddress = callerOf(request, headers);
  pending->call.windowLabel = state.windowLabel;
  pending->call.contentType = headerOf(headers, "Content-Type");
  pending->call.body = readBody(request);
  // Keeps the request alive while the worker runs; the completion releases it after finishing. It
  // is taken after the steps that may throw, so an exception leaves no extra reference behind.
  g_object_ref(request);
  runCall(
      std::move(pending),
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* request = static_cast<WebKitURISchemeRequest*>(data);
        const auto* pending = static_cast<PendingCall*>(g_task_get_task_data(G_TASK(result)));
        finish(request, 200, bridgeAnswer(pending->reply));
        g_object_unref(request);
      },
      request);
}

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  const auto& state = *static_cast<SchemeState*>(data);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  // WebKit calls this from C code, which an exception must not cross; one thrown here becomes a
  // failed request instead.
  try {
    if (uri.starts_with(kIpcHostPrefix)) {
      answerBridgeRequest(request, state);
      return;
    }
    const HttpAnswer answer = serveEmbeddedFile(*state.app->context.assets, uri, kOwnOrigin);
    finish(request, answer.status, answer);
  } catch (const std::exception& error) {
    GError* failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, error.what());
    webkit_uri_scheme_request_finish_error(request, failure);
    g_error_free(failure);
  }
}

// The view is not owned, so it must stay valid as long as the signal handler is connected.
struct ChannelState {
  const ShellApp* app;
  WebKitWebView* view;
  std::string windowLabel;
};

// Where a channel call's answer goes. The answer is built in the received
// message's own JS context, which WebKit keeps for the replies it makes
// itself: with a context made for each answer and freed right after sending,
// replies came back damaged and the window crashed.
class ChannelAnswer {
 public:
  // Takes its own references to the reply and the context, since both are used after
  // onChannelMessage has returned.
  ChannelAnswer(WebKitScriptMessageReply* reply, JSCValue* message)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))) {}
  // A copy would release the same two references a second time.
  ChannelAnswer(const ChannelAnswer&) = delete;
  ChannelAnswer& operator=(const ChannelAnswer&) = delete;
  ~ChannelAnswer() {
    g_object_unref(context_);
    webkit_script_message_reply_unref(reply_);
  }

  void send(const BridgeReply& reply) const {
    // This channel has no headers, so the outcome travels beside the value; the page's script
    // reads ok to choose between its two callbacks.
    const nlohmann::json answer{{"ok", reply.ok}, {"value", reply.value}};
    JSCValue* value = jsc_value_new_from_json(context_, dumpForPage(answer).c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

gboolean onChannelMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                          gpointer data) {
  const auto& state = *static_cast<ChannelState*>(data);
  auto pending = std::make_unique<PendingCall>();
  try {
    const std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_json(message, 0), g_free);
    // This replaces the whole call, so the page address and window label have to be set
    // afterwards. They come from the view and the state, not from the message. A null text becomes
    // an empty one, which yields a call without a key.
    pending->call = callFromMessage(text ? text.get() : "");
    const char* page = webkit_web_view_get_uri(state.view);
    pending->call.pageAddress = page ? page : "";
    pending->call.windowLabel = state.windowLabel;
  } catch (const std::exception& error) {
    // Rejects the promise of postMessage, which the page's script passes on to the call's error
    // callback.
    webkit_script_message_reply_return_error_message(reply, error.what());
    return TRUE;
  }
  pending->app = state.app;
  runCall(
      std::move(pending),
      [](GObject*, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<ChannelAnswer> answer(static_cast<ChannelAnswer*>(data));
        // The answer object was handed over as a bare pointer; the unique_ptr above deletes it
        // after sending, which releases the reply and the context.
        answer->send(static_cast<PendingCall*>(g_task_get_task_data(G_TASK(result)))->reply);
      },
      new ChannelAnswer(reply, message));
  // TRUE tells WebKit that the message is taken care of, although the reply follows later.
  return TRUE;
}

}  // namespace

// The label is copied into the state, while the app is kept by address and must not move
// afterwards.
void registerOwnScheme(WebKitWebContext* context, const ShellApp& app, const char* windowLabel) {
  auto* state = new SchemeState{&app, windowLabel};
  webkit_web_context_register_uri_scheme(context, kScheme, onSchemeRequest, state,
                                         [](gpointer data) { delete static_cast<SchemeState*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

void registerMessageChannel(WebKitUserContentManager* manager, WebKitWebView* view, const ShellApp& app,
                            const char* windowLabel) {
  const std::string name(kMessageChannelName);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(), nullptr);
  auto* state = new ChannelState{&app, view, windowLabel};
  // The channel's name as signal detail limits this handler to messages sent to that channel. The
  // state is freed together with the connection's closure.
  g_signal_connect_data(
      manager, ("script-message-with-reply-received::" + name).c_str(), G_CALLBACK(onChannelMessage), state,
      [](gpointer data, GClosure*) { delete static_cast<ChannelState*>(data); }, GConnectFlags{});
}

}  // namespace qv::platform
