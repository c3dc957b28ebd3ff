/*
 * Runs a page's command after a fixed series of checks: key, size, calling page, allow-list, then
 * handler lookup. Refusals and failures alike come back as a reply with ok false and a text.
 */
#include "core/bridge.hpp"

#include "core/origin.hpp"

namespace qv {

namespace {

// Goes through all the bytes without stopping at the first difference, so the time taken does not
// tell where a wrong key departs.
bool sameKey(std::string_view expected, std::string_view given) {
  if (expected.size() != given.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) difference |= expected[i] ^ given[i];
  return difference == 0;
}

nlohmann::json parseArguments(const BridgeCall& call) {
  if (call.body.empty()) return nlohmann::json::object();
  if (!call.contentType.starts_with("application/json"))
    throw CommandError("arguments must be JSON for " + call.command);
  // The false turns exceptions off: bad JSON gives a discarded value, which is not an object and
  // is refused below.
  auto args = nlohmann::json::parse(call.body, nullptr, false);
  if (!args.is_object()) throw CommandError("malformed arguments for " + call.command);
  return args;
}

}  // namespace

CommandBridge::CommandBridge(std::string key, std::string ownOrigin, CommandAllowList allowList,
                             std::map<std::string, CommandHandler, std::less<>> handlers)
    : key_(std::move(key)),
      ownOrigin_(std::move(ownOrigin)),
      allowList_(std::move(allowList)),
      handlers_(std::move(handlers)) {}

bool CommandBridge::fromOwnPage(std::string_view pageAddress) const {
  return pathOnOrigin(pageAddress, ownOrigin_).has_value();
}

BridgeReply CommandBridge::handle(const BridgeCall& call) const {
  // Comes first, so a call without the key learns nothing about commands or windows.
  if (!call.key || !sameKey(key_, *call.key)) return {false, "refused: missing or wrong bridge key"};
  if (call.command.size() > kMaxCommandBytes || call.body.size() > kMaxCallBytes)
    return {false, "refused: the call is too large"};
  const bool local = fromOwnPage(call.pageAddress);
  if (!local) return {false, "refused: " + call.command + " is not allowed from this page"};
  if (!allowList_.allows(call.command, call.windowLabel, local))
    return {false, call.command + " not allowed for window " + call.windowLabel};
  const auto handler = handlers_.find(call.command);
  if (handler == handlers_.end()) return {false, "unknown command " + call.command};
  try {
    // Parsing sits inside the try, so its CommandError becomes a refusal like a handler's own.
    return {true, handler->second(parseArguments(call))};
  } catch (const std::exception& error) {
    return {false, error.what()};
  } catch (...) {
    return {false, call.command + " failed"};
  }
}

}  // namespace qv
