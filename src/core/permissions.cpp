/*
 * Decides by patterns which window may run a command and which address may be opened. Both lists
 * only grant, so whatever matches no entry is refused.
 */
#include "core/permissions.hpp"

namespace qv {

bool globMatch(std::string_view pattern, std::string_view text) {
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == text;
  const std::string_view head = pattern.substr(0, star);
  if (!text.starts_with(head)) return false;
  const std::string_view tailPattern = pattern.substr(star + 1);
  // Tries each length for the star, from nothing up to the whole rest, and matches what follows by
  // recursion: "a*c" on "abc" tries "bc", then "c".
  for (std::size_t at = star; at <= text.size(); ++at)
    if (globMatch(tailPattern, text.substr(at))) return true;
  return false;
}

CommandAllowList CommandAllowList::resolve(const Capability& capability) {
  CommandAllowList list;
  // Each command gets one grant for every window pattern, so a capability without windows grants
  // nothing.
  for (const auto& command : capability.commands)
    for (const auto& window : capability.windows) list.allowed_[command].push_back({capability.localPagesOnly, window});
  return list;
}

bool CommandAllowList::allows(std::string_view command, std::string_view windowLabel, bool fromLocalPage) const {
  const auto found = allowed_.find(command);
  if (found == allowed_.end()) return false;
  for (const auto& grant : found->second)
    if ((fromLocalPage || !grant.localPagesOnly) && globMatch(grant.windowPattern, windowLabel)) return true;
  return false;
}

bool UrlScope::permits(std::string_view url) const {
  for (const auto& pattern : allow_)
    if (globMatch(pattern, url)) return true;
  return false;
}

}  // namespace qv
