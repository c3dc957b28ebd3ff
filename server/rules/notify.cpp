#include "rules.hpp"
namespace qv::rules {
std::vector<Notice> notificationsFor(const json&, const json&, const json&, const json&, const std::string&, int64_t) { return {}; }
std::vector<Notice> remindNotice(const json&, const std::string&, const std::string&, int64_t) { return {}; }
std::vector<Notice> rippleNotices(const json&, const json&, int, const std::string&, int64_t) { return {}; }
std::vector<Notice> handoverNotice(const json&, const std::string&, const std::string&, int, const std::string&, int64_t) { return {}; }
json aggregateMessageNotice(const json&, const json&) { return nullptr; }
}
