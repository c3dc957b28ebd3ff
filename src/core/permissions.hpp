#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// "*" stands for any text, everything else must match exactly.
bool globMatch(std::string_view pattern, std::string_view text);

// Build-time grant: these commands, to these windows, from local pages only.
struct Capability {
  std::vector<std::string> windows;
  bool localPagesOnly = true;
  std::vector<std::string> commands;
};

struct CommandGrant {
  bool localPagesOnly;
  std::string windowPattern;
};

class CommandAllowList {
 public:
  static CommandAllowList resolve(const Capability& capability);
  bool allows(std::string_view command, std::string_view windowLabel, bool fromLocalPage) const;

 private:
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed_;
};

class UrlScope {
 public:
  explicit UrlScope(std::vector<std::string> allowPatterns) : allow_(std::move(allowPatterns)) {}
  bool permits(std::string_view url) const;

 private:
  std::vector<std::string> allow_;
};

}  // namespace qv
