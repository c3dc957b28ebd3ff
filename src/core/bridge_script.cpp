#include "core/bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace qv {

namespace {

// Turns a command's arguments into a request body: raw bytes for binary
// arguments, JSON text (maps as objects, bytes as number arrays) for the rest.
constexpr std::string_view kEncodeArguments = R"JS(function (args) {
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args) || Array.isArray(args)) {
      const body = Array.isArray(args) ? new Uint8Array(args) : args;
      return { body, contentType: 'application/octet-stream' };
    }
    const replacer = (_key, value) => {
      if (value instanceof Map) return Object.fromEntries(value);
      if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
      if (ArrayBuffer.isView(value)) return Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
      return value;
    };
    return { body: JSON.stringify(args === undefined ? {} : args, replacer), contentType: 'application/json' };
  })JS";

// The guard at the top makes a second run in the same page do nothing; without it, defining the
// locked property again would throw. Either callback of a call removes both ids, so a call settles
// once and a late answer only logs a warning. The key stays in the closure and is not a member of
// the frozen bridge object. Placeholders stand without quotes, because the values put there are
// complete JavaScript expressions.
constexpr std::string_view kTemplate = R"JS((function () {
  'use strict';
  if (window.__QUORVEL_BRIDGE__) return;
  const key = __QV_BRIDGE_KEY__;
  const encodeArguments = __QV_ENCODE_ARGUMENTS__;
  const callbacks = new Map();
  let messageChannel = false;

  function register(callback) {
    let id;
    do { id = crypto.getRandomValues(new Uint32Array(1))[0]; } while (callbacks.has(id));
    callbacks.set(id, callback);
    return id;
  }

  function settle(id, value) {
    const callback = callbacks.get(id);
    if (callback) callback(value);
    else console.warn('Quorvel bridge: no callback waits under id ' + id);
  }

  async function readAnswer(response) {
    const type = response.headers.get('Content-Type') || '';
    if (type.startsWith('application/json')) return response.json();
    if (type.startsWith('text/plain')) return response.text();
    return new Uint8Array(await response.arrayBuffer());
  }

  function sendOverMessages(call) {
    const message = {
      command: call.command, callback: call.callback, error: call.error, args: call.args,
      options: Object.assign({}, call.options, { httpBlocked: true }), key,
    };
    window.webkit.messageHandlers.quorvelBridge.postMessage(message)
      .then((reply) => settle(reply.ok ? call.callback : call.error, reply.value))
      .catch((failure) => settle(call.error, String(failure)));
  }

  function sendOverHttp(call) {
    const { body, contentType } = encodeArguments(call.args);
    const headers = Object.assign({}, call.options.headers, {
      'Content-Type': contentType,
      'Quorvel-Callback': String(call.callback),
      'Quorvel-Error': String(call.error),
      'Quorvel-Bridge-Key': key,
    });
    fetch('quorvel://ipc/' + encodeURIComponent(call.command), { method: 'POST', body, headers })
      .then(async (response) => {
        const ok = response.headers.get('Quorvel-Status') === 'ok';
        settle(ok ? call.callback : call.error, await readAnswer(response));
      }, () => {
        console.warn('Quorvel bridge: the request channel is blocked; using the message channel');
        messageChannel = true;
        sendOverMessages(call);
      });
  }

  function call(command, args, options) {
    return new Promise((resolve, reject) => {
      let callback, error;
      callback = register((value) => { callbacks.delete(callback); callbacks.delete(error); resolve(value); });
      error = register((value) => { callbacks.delete(callback); callbacks.delete(error); reject(value); });
      const request = { command, callback, error, args, options: options || {} };
      if (messageChannel) sendOverMessages(request);
      else sendOverHttp(request);
    });
  }

  Object.defineProperty(window, '__QUORVEL_BRIDGE__', {
    value: Object.freeze({ platform: __QV_OS_NAME__, call }),
    writable: false,
    configurable: false,
  });
})();
)JS";

// The search goes on behind the inserted value, so a value that holds the placeholder's own text
// is not expanded again. The placeholder must not be empty: it would match at every position and
// the loop would not end.
void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string renderBridgeScript(std::string_view bridgeKey, std::string_view osName) {
  std::string script(kTemplate);
  replaceAll(script, "__QV_ENCODE_ARGUMENTS__", kEncodeArguments);
  // Dumping as JSON adds the quotes and escapes, so the text linux arrives in the script as
  // "linux", a valid string literal. Text that is not UTF-8 makes dump throw.
  replaceAll(script, "__QV_OS_NAME__", nlohmann::json(osName).dump());
  // The key goes in last, so no later replacement searches through its text.
  replaceAll(script, "__QV_BRIDGE_KEY__", nlohmann::json(bridgeKey).dump());
  return script;
}

}  // namespace qv
