#include "rules.hpp"
namespace qv::rules {
std::vector<const json*> liveItems(const json&, const std::string&) { return {}; }
const json* liveRecord(const json&, const std::string&, const std::string&) { return nullptr; }
int roleLevel(const std::string&) { return 0; }
std::string roleLabel(const std::string& r) { return r; }
bool isOpenTask(const json&) { return true; }
bool isInvolved(const json&, const std::string&) { return false; }
bool canAccessRoom(const json&, const json*, const std::string&) { return false; }
std::string memberName(const json&, const std::string&) { return "Someone"; }
std::string roomTitle(const json&, const std::string&, const std::string&) { return ""; }
}
