#pragma once
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/permissions.hpp"

namespace qv {

// Names on the page-to-shell channel; the page script uses the same texts.
inline constexpr std::string_view kIpcHostPrefix = "quorvel://ipc/";
inline constexpr std::string_view kKeyHeader = "Quorvel-Bridge-Key";
inline constexpr std::string_view kStatusHeader = "Quorvel-Status";
inline constexpr std::string_view kMessageChannelName = "quorvelBridge";

// The longest command name and the most text a call may carry (its arguments,
// or a whole message on the message channel); a longer call is refused unread.
inline constexpr std::size_t kMaxCommandBytes = 64;
inline constexpr std::size_t kMaxCallBytes = 64 * 1024;

// A command's refusal or failure; its text goes back to the page.
struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using CommandHandler = std::function<nlohmann::json(const nlohmann::json& args)>;

struct BridgeCall {
  std::string command;
  std::optional<std::string> key;
  std::string pageAddress;  // the calling page's address, or its origin
  std::string windowLabel;
  std::string contentType;
  std::string body;
};

struct BridgeReply {
  bool ok;
  nlohmann::json value;  // the answer, or the refusal text
};

// Checks every call (key, caller, allow-list) before any handler runs.
class CommandBridge {
 public:
  CommandBridge(std::string key, std::string ownOrigin, CommandAllowList allowList,
                std::map<std::string, CommandHandler, std::less<>> handlers);

  // Thread-safe: reads only constant state; handlers may run on any thread.
  // Never throws: a handler's failure of any kind becomes a refusal.
  BridgeReply handle(const BridgeCall& call) const;

 private:
  bool fromOwnPage(std::string_view pageAddress) const;

  std::string key_;
  std::string ownOrigin_;
  CommandAllowList allowList_;
  std::map<std::string, CommandHandler, std::less<>> handlers_;
};

}  // namespace qv
