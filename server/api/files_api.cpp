/*
 * Uploads are checked, put on disk and then recorded in the event; downloads need both a record
 * the person may see and a file that opens. The membership and attachment rules run twice for an
 * upload: once in refusal(), before the bytes are taken in, and again inside the hub's change,
 * where the record is written. Bytes are kept before their record exists, and removed again if the
 * record is not stored. The free functions clean up names and types for the record and the
 * download headers.
 */
#include "api/files_api.hpp"

#include <cctype>
#include <sstream>

#include "core/secrets.hpp"
#include "core/text.hpp"
#include "event/ops.hpp"
#include "event/rights.hpp"
#include "event/visibility.hpp"
#include "rules.hpp"

namespace qv {

namespace {

constexpr size_t kMaxName = 200;
constexpr size_t kMaxType = 100;

// Chat attachments are open to every member, guests and viewers included:
// what one person may keep there is bounded.
constexpr int64_t kChatFilesQuota = 100LL << 20;

// The attachment of an upload, or the refusal.
struct Attach {
  json value;  // null: none
  std::optional<Answer> refused;
};

// The space one person's chat files take in this event. Deleted records are skipped, so deleting a
// chat file gives its bytes back to the quota.
int64_t chatBytesOf(const EventDoc& doc, const std::string& userId) {
  int64_t total = 0;
  for (auto& [id, f] : doc.state.at("file").items()) {
    const json attach = f.value("attach", json());
    if (f.value("del", false) || textField(f, "by") != userId || !attach.is_object() ||
        textField(attach, "kind") != "message")
      continue;
    total += f.value("size", int64_t(0));
  }
  return total;
}

// Reads "kind:id", such as "task:t1", and applies the rule of that kind. An empty text means a
// file attached to nothing, which is for the team. The member must not be null, as the message
// branch dereferences it; attachFor sees to that.
Attach attachOf(const EventDoc& doc, const json* member, const std::string& raw, size_t size) {
  const Attach forbidden{json(), Answer::error(403, "You cannot add files here.")};
  if (raw.empty()) return isTeam(member) ? Attach{} : forbidden;
  const auto colon = raw.find(':');
  const std::string kind = raw.substr(0, colon), id = colon == std::string::npos ? "" : raw.substr(colon + 1);
  if (colon == std::string::npos || (kind != "task" && kind != "message" && kind != "budget"))
    return {json(), Answer::error(400, "Unknown attachment.")};
  if (kind == "task") {
    const json* task = doc.live("task", id);
    if (!task || !canUpdateTask(doc, member, *task)) return forbidden;
  }
  // The new file counts too: with 90 MB stored, 10 MB more still fits exactly and one byte beyond
  // that is refused. The shift by 20 turns the quota's bytes back into 100 for the text.
  if (kind == "message" && chatBytesOf(doc, textField(*member, "userId")) + int64_t(size) > kChatFilesQuota)
    return {json(), Answer::error(413, "You have used your " + std::to_string(kChatFilesQuota >> 20) +
                                           " MB for chat files in this event.")};
  if (kind == "budget" && !isLead(member)) return forbidden;
  // A budget attachment may have no id. One that is given is not looked up in the document, so its
  // form is checked here instead.
  if (kind == "budget" && !id.empty() && !isSafeId(id)) return {json(), Answer::error(400, "Unknown attachment.")};
  // The id of a message is dropped: "message:abc" is stored with an empty id.
  return {json{{"kind", kind}, {"id", kind == "message" ? "" : id}}, std::nullopt};
}

// The attachment of an upload by `user` with this query; a non-member's is refused as not found.
Attach attachFor(const EventDoc& doc, const User& user, const std::string& query, size_t size) {
  const json* m = doc.member(user.id);
  if (!m) return {json(), Answer::error(404, "Not found.")};
  return attachOf(doc, m, queryParam(query, "attach"), size);
}

}  // namespace

// Both kinds of slash count as folders: "trip\plans/menu.pdf" becomes "menu.pdf". Control
// characters go before trimming, so spaces they were hiding at the ends are trimmed as well. A
// name with nothing left, such as "plans/", becomes "file".
std::string uploadName(const std::string& raw) {
  std::string name = raw.substr(raw.find_last_of("/\\") == std::string::npos ? 0 : raw.find_last_of("/\\") + 1);
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  name = firstChars(trimmed(name), kMaxName);
  return name.empty() ? "file" : name;
}

// Parameters are cut off and case is folded: "Image/PNG; q=1" becomes "image/png". The slash is
// not a token character, so "a/b/c" fails on its second part and becomes octet-stream.
std::string uploadType(const std::string& contentType) {
  std::string type = trimmed(contentType.substr(0, contentType.find(';')));
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto slash = type.find('/');
  auto tokenOk = [](const std::string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) ||
             std::string_view("!#$&^_.+-").find(c) != std::string_view::npos;
    });
  };
  if (type.size() > kMaxType || slash == std::string::npos || !tokenOk(type.substr(0, slash)) ||
      !tokenOk(type.substr(slash + 1)))
    return "application/octet-stream";
  return type;
}

// The four image types are matched exactly, so another image type such as SVG is sent as an
// attachment. Other names are encoded byte by byte: "my menu.pdf" becomes "my%20menu.pdf", and
// quotes or line breaks cannot enter the header.
std::string dispositionFor(const std::string& type, const std::string& name) {
  if (type == "image/png" || type == "image/jpeg" || type == "image/gif" || type == "image/webp") return "inline";
  std::ostringstream out;
  out << "attachment; filename*=UTF-8''";
  for (unsigned char c : name) {
    if (std::isalnum(c) || std::string_view("-._~").find(static_cast<char>(c)) != std::string_view::npos)
      out << c;
    else
      out << '%' << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
  }
  return out.str();
}

// Whole megabytes, rounded down: a limit of 25 << 20 bytes reads as 25.
Answer EventFiles::tooLarge() const {
  return Answer::error(413, "The file is too large (limit " + std::to_string(limit_ >> 20) + " MB).");
}

std::optional<Answer> EventFiles::refusal(const std::string& eventId, const User& user, const std::string& query,
                                          size_t size) {
  if (size > limit_) return tooLarge();
  if (!validUtf8(queryParam(query, "name"))) return Answer::error(400, "The file name is not valid text (UTF-8).");
  Attach attach;
  // A false from read() is answered as not found, the same answer a non-member gets from
  // attachFor.
  if (!hub_.read(eventId, [&](const EventDoc& doc) { attach = attachFor(doc, user, query, size); }))
    return Answer::error(404, "Not found.");
  return attach.refused;
}

EventFiles::EventFiles(std::filesystem::path dir, size_t limit, Hub& hub)
    : dir_(std::move(dir)), limit_(limit), hub_(hub) {
  // The parameter has been moved from by now, so the member is used.
  removeUnfinishedParts(dir_);
}

std::shared_ptr<PartFile> EventFiles::newPart(const std::string& eventId) {
  const auto folder = dir_ / eventId;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return std::make_shared<PartFile>(folder / newId("fi", 12));
}

Answer EventFiles::upload(const std::string& eventId, const User& user, const HttpRequest& req) {
  const size_t size = req.bodyFile ? req.bodyFile->size() : req.body.size();
  // Repeated here for the real body size, whatever the caller checked before.
  if (auto early = refusal(eventId, user, req.query, size)) return *early;
  const std::string rawName = queryParam(req.query, "name");
  std::optional<Answer> refused;

  std::shared_ptr<PartFile> part = req.bodyFile;
  // A body held in memory is written to a part now, so both ways of receiving it share the steps
  // below.
  if (!part) {
    part = newPart(eventId);
    part->write(req.body.data(), req.body.size());
  }
  if (!part->keep()) return Answer::serverFault();
  // The file's name on disk is also its record id, which is how download() finds the bytes again.
  const std::string fileId = part->target().filename().string();
  std::error_code ec;

  const int64_t ts = nowMs();
  json record = {{"id", fileId},
                 {"name", uploadName(rawName)},
                 {"type", uploadType(req.header("content-type"))},
                 {"size", static_cast<int64_t>(size)},
                 {"ts", ts},
                 {"by", user.id}};
  const bool stored = hub_.change(eventId, [&](EventDoc& doc, OpsOutcome& out) {
    Attach again = attachFor(doc, user, req.query, size);  // the person may have left meanwhile
    if (again.refused) {
      refused = again.refused;
      return;
    }
    // A file attached to nothing has no "attach" field at all, rather than a null one.
    if (!again.value.is_null()) record["attach"] = again.value;
    writeRecord(doc, out, "file", record, {}, json{{"op", "put"}, {"kind", "file"}, {"id", fileId}}, user.id, ts);
    // The answer carries the record as the document holds it after the write.
    record = doc.state["file"][fileId];
  });
  // Without a record nobody could reach these bytes, so they are removed. The rule's own refusal
  // is answered ahead of a storage fault.
  if (!stored || refused) {
    std::filesystem::remove(part->target(), ec);
    if (refused) return *refused;
    return stored ? Answer::error(404, "Not found.") : Answer::serverFault();
  }
  return Answer::ok(record);
}

HttpResponse EventFiles::download(const std::string& eventId, const std::string& fileId, const User& user) {
  HttpResponse res;
  json record;
  hub_.read(eventId, [&](const EventDoc& doc) {
    const json* file = doc.live("file", fileId);
    if (file && viewOf(doc, "file", *file, doc.member(user.id))) record = *file;
  });
  auto file = BodyFile::open(dir_ / eventId / fileId);
  // A hidden record, a deleted one and a missing file get the same 404, so the answer does not
  // tell which it was.
  if (record.is_null() || !file) {
    res.status = 404;
    res.body = json{{"error", "Not found."}}.dump();
    res.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return res;
  }
  res.bodyFile = std::move(file);
  // The stored type is put through the same check again, so the header is well formed whatever the
  // record holds.
  res.contentType = uploadType(textField(record, "type"));
  // These bytes come from users: nosniff holds the browser to the declared type, and the sandbox
  // policy stops scripts if the content is opened as a page. "private, no-cache" keeps it out of
  // shared caches and has the browser ask again before reusing its copy.
  res.headers = {{"X-Content-Type-Options", "nosniff"},
                 {"Content-Security-Policy", "sandbox"},
                 {"Referrer-Policy", "no-referrer"},
                 {"Cache-Control", "private, no-cache"},
                 {"Content-Disposition", dispositionFor(res.contentType, textField(record, "name"))}};
  return res;
}

void EventFiles::removeEvent(const std::string& eventId) {
  // The id decides what is deleted recursively, and an empty one would name the whole data folder,
  // so it is checked before the path is built.
  if (!isSafeId(eventId)) return;
  std::error_code ec;
  std::filesystem::remove_all(dir_ / eventId, ec);
}

}  // namespace qv
