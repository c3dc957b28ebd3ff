/*
 * Decides who hears about a chat message or an announcement, and folds repeated message notices
 * into one. For messages, room access and the member's level for that room decide; for
 * announcements, the audience and the preference for its priority. Chat links tie the parts
 * together: chatLink puts the room before the "?", and aggregateMessageNotice compares that part
 * to recognise the same room.
 */
#include <cctype>

#include "notify.hpp"

namespace qv::rules {

namespace {

// encodeURIComponent: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ) is escaped.
std::string encodeComponent(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Works on bytes, so a two-byte UTF-8 letter becomes two escapes: "é" turns into %C3%A9. The
  // unsigned type keeps the table index c >> 4 from going negative.
  for (unsigned char c : s) {
    if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The first `limit` characters (code points, never half of one).
std::string firstChars(const std::string& s, size_t limit) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. With limit 2, "aéb" is
    // cut at the lead byte of "b", giving "aé".
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (count++ == limit) return s.substr(0, i);
  }
  return s;
}

std::string lower(std::string s) {
  // std::tolower is undefined for negative values, hence the cast to unsigned char first.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Looks for "@" plus the first word of the name, ignoring case: "Ann Lee" is found by "@ann". A
// name that is empty or starts with a blank never matches.
bool mentions(const std::string& text, const std::string& name) {
  auto space = name.find_first_of(" \t");
  auto first = name.substr(0, space);
  return !first.empty() && lower(text).find("@" + lower(first)) != std::string::npos;
}

// Any level other than these three admits nothing, so an unknown value acts as mute.
bool admits(const std::string& level, const json& msg, const std::string& recipientName) {
  if (level == "all") return true;
  if (level == "mentions") return mentions(str(msg, "text"), recipientName);
  if (level == "important") return flag(msg, "important");
  return false;
}

}  // namespace

// Encoding turns a "?" inside the room into %3F, so the first "?" of the link always starts the
// query.
std::string chatLink(const std::string& room, const std::string& messageId) {
  return "chat/" + encodeComponent(room) + "?m=" + messageId;
}

std::vector<Notice> messageNotices(const json& msg, const json& state, const std::string& actorId, int64_t nowMs) {
  std::vector<Notice> out;
  const auto room = str(msg, "room");
  const std::string author = memberName(state, actorId);
  for (const json* member : liveItems(state, "member")) {
    auto user = str(*member, "userId");
    if (user == actorId || !canAccessRoom(state, member, room)) continue;
    auto level = roomNotifyLevel(effectivePrefs(*member), room, static_cast<double>(nowMs));
    if (!admits(level, msg, str(*member, "name"))) continue;
    // Appended directly rather than through addNotices, because the room title is worked out per
    // recipient and the records can differ.
    out.push_back(
        {user, noticeRecord("message", author, firstChars(str(msg, "text"), 140), roomTitle(state, room, user),
                            chatLink(room, str(msg, "id")), flag(msg, "important") ? "high" : "normal", nowMs)});
  }
  return out;
}

std::vector<Notice> announcementNotices(const json& ann, const json& state, const std::string& actorId, int64_t nowMs) {
  const json& audience = field(ann, "audience");
  auto type = str(audience, "type");
  if (type.empty()) type = "all";
  const auto ids = list(audience, "ids");
  std::vector<std::string> users;
  for (const json* m : liveItems(state, "member")) {
    auto user = str(*m, "userId");
    // "all" leaves guests out, while "guests" takes in every live member. An unknown type reaches
    // nobody.
    if ((type == "all" && str(*m, "role") != "guest") || type == "guests" || (type == "people" && listHas(ids, user)))
      users.push_back(user);
  }
  if (type == "activity")
    for (const auto& actId : ids) {
      const json* act = actId.is_string() ? liveRecord(state, "activity", actId.get<std::string>()) : nullptr;
      if (!act) continue;
      users.push_back(str(*act, "ownerId"));
      for (const auto& m : list(*act, "memberIds"))
        if (m.is_string()) users.push_back(m.get<std::string>());
    }

  auto priority = str(ann, "priority");
  if (priority.empty()) priority = "normal";
  // The priority doubles as the name of the preference flag. One without such a flag passes, since
  // `wants` refuses live members only on an explicit false.
  std::erase_if(users, [&](const std::string& u) { return !wants(state, u, "announcements", priority.c_str()); });
  const char* prio = priority == "critical" ? "critical" : priority == "urgent" ? "high" : "normal";
  std::vector<Notice> out;
  addNotices(out, state, users, actorId,
             noticeRecord("announcement", str(ann, "title"), firstChars(str(ann, "body"), 140), "Announcement",
                          "announcements/" + str(ann, "id"), prio, nowMs));
  return out;
}

// Returns null when the two cannot be merged, which includes any existing notice with a "read"
// field, whatever its value.
json aggregateMessageNotice(const json& existing, const json& fresh) {
  if (!existing.is_object() || !fresh.is_object() || str(existing, "type") != "message" ||
      str(fresh, "type") != "message" || existing.contains("read"))
    return nullptr;
  auto roomOf = [](const json& n) {
    auto link = str(n, "link");
    return link.substr(0, link.find('?'));
  };
  if (roomOf(existing) != roomOf(fresh)) return nullptr;
  json merged = existing;
  // A notice without a count stands for one message, so the first merge gives 2 and the next 3.
  // Fields not copied below, such as id and prio, stay as they were.
  merged["count"] = static_cast<long long>(num(existing, "count").value_or(1)) + 1;
  for (const char* key : {"title", "body", "ts", "link"}) merged[key] = field(fresh, key);
  return merged;
}

}  // namespace qv::rules
