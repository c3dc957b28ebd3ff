#include "core/bridge_message.hpp"

namespace qv {

BridgeCall callFromMessage(std::string_view message) {
  if (message.size() > kMaxCallBytes) return {};
  const auto json = nlohmann::json::parse(message, nullptr, false);
  if (!json.is_object()) return {};
  const auto command = json.find("command");
  const auto key = json.find("key");
  if (command == json.end() || !command->is_string()) return {};
  if (key != json.end() && !key->is_string()) return {};

  BridgeCall call;
  call.command = command->get<std::string>();
  if (key != json.end()) call.key = key->get<std::string>();
  // The arguments go on as the request channel carries them, so both channels meet the same checks.
  if (const auto args = json.find("args"); args != json.end()) {
    call.contentType = "application/json";
    call.body = args->dump();
  }
  return call;
}

}  // namespace qv
