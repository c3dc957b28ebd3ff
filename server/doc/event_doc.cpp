/*
 * Builds an event's document and answers lookups in it. Lookups return pointers into state rather
 * than copies, with find as the base of live and member. ordered_json keeps an object's entries in
 * a vector, so adding or erasing a record can invalidate pointers into the same collection.
 */
#include "doc/event_doc.hpp"

#include <algorithm>

#include "rules.hpp"

namespace qv {

bool isCollection(const std::string& kind) {
  return std::any_of(std::begin(kCollections), std::end(kCollections), [&](const char* c) { return kind == c; });
}

EventDoc EventDoc::fresh(const std::string& id, json meta) {
  EventDoc doc;
  doc.id = id;
  doc.state = json::object();
  doc.state["meta"] = std::move(meta);
  for (const char* c : kCollections) doc.state[c] = json::object();
  return doc;
}

const json* EventDoc::find(const std::string& kind, const std::string& id) const {
  auto coll = state.find(kind);
  if (coll == state.end() || !coll->is_object()) return nullptr;
  auto it = coll->find(id);
  return it == coll->end() ? nullptr : &*it;
}

json* EventDoc::find(const std::string& kind, const std::string& id) {
  // The cast is sound because this overload runs on a non-const document.
  return const_cast<json*>(static_cast<const EventDoc*>(this)->find(kind, id));
}

const json* EventDoc::live(const std::string& kind, const std::string& id) const {
  const json* rec = find(kind, id);
  if (!rec || !rec->is_object() || rec->value("del", false)) return nullptr;
  return rec;
}

const json& EventDoc::record(const RecordKey& key) const {
  // Meta is a single record, so key.id is ignored; for other kinds at() throws when the record is
  // missing.
  if (key.kind == "meta") return meta();
  return state.at(key.kind).at(key.id);
}

void EventDoc::pushFeed(json entry) {
  feed.push_back(std::move(entry));
  while (feed.size() > kFeedKeep) feed.pop_front();
}

int EventDoc::unreadFor(const std::string& userId) const {
  auto it = notifs.find(userId);
  if (it == notifs.end()) return 0;
  // A notification is unread while it has no "read" key, whatever value the key would hold.
  return static_cast<int>(
      std::count_if(it->second.begin(), it->second.end(), [](const json& n) { return !n.contains("read"); }));
}

int memberLevel(const json* member) {
  if (!member) return 0;
  auto it = member->find("role");
  return it != member->end() && it->is_string() ? rules::roleLevel(it->get<std::string>()) : 0;
}

bool isRoleId(const std::string& role) {
  return rules::roleLevel(role) > 0;
}

}  // namespace qv
