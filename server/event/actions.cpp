/*
 * Runs one "act" operation on an event. run picks the handler by the name in data; ack and checkin
 * are dispatched before the check that limits the other four to leads. A handler validates its
 * input, then passes whole changed records to replace and notices to deliverNotices. It returns a
 * refusal text, or nullopt both on success and when there is nothing to change.
 */
#include "event/actions.hpp"

#include <cmath>

#include "core/numbers.hpp"
#include "core/secrets.hpp"
#include "event/notices.hpp"
#include "event/rights.hpp"
#include "rules.hpp"

namespace qv {

namespace {

const char* kLeadOnly = "Only coordinators can do this.";
const char* kGone = "This item no longer exists.";
constexpr int kMaxRippleMins = 10080;

// Holds references to the caller's document, outcome, operation and result, so it must not outlive
// the call that made it.
class Action {
 public:
  // op must hold both "data" and "id": operator[] on a const json does not add a missing key, and
  // reading one is undefined behaviour.
  Action(EventDoc& doc, OpsOutcome& out, const json& op, const std::string& actor, int64_t now, json& result)
      : doc_(doc), out_(out), op_(op), data_(op["data"]), id_(op["id"]), actor_(actor), now_(now), result_(result) {}

  std::optional<std::string> run() {
    const std::string name = textField(data_, "name");
    if (name == "ack") return ack();
    if (name == "checkin") return checkin();
    // Unknown names are refused before the lead check, so they get the same answer whoever asks. A
    // new lead action has to be added here as well as below.
    if (name != "phase" && name != "remind" && name != "ripple" && name != "handover") return "Unknown action.";
    if (!isLead(doc_.member(actor_))) return kLeadOnly;
    if (name == "phase") return phase();
    if (name == "remind") return remind();
    if (name == "ripple") return ripple();
    return handover();
  }

 private:
  void replace(const std::string& kind, json next, const std::vector<std::string>& fields, const json& logOp) {
    writeRecord(doc_, out_, kind, std::move(next), fields, logOp, actor_, now_);
  }

  json actOp(const std::string& kind, const std::string& id) const {
    return {{"op", "act"}, {"kind", kind}, {"id", id}, {"data", data_}};
  }

  std::optional<std::string> ack() {
    const json* ann = doc_.live("announcement", id_);
    if (!ann) return kGone;
    json next = *ann;
    if (!next.contains("acks") || !next["acks"].is_object()) next["acks"] = json::object();
    if (next["acks"].contains(actor_)) return std::nullopt;  // the first time stays
    next["acks"][actor_] = now_;
    replace("announcement", std::move(next), {"acks"}, json());
    return std::nullopt;
  }

  std::optional<std::string> phase() {
    // Both branches yield a temporary json, a copy when the key is present, and the reference
    // keeps it alive to the end of the method.
    const json& value = data_.contains("phase") ? data_["phase"] : json();
    const std::string phase = value.is_string() ? value.get<std::string>() : "";
    if (!value.is_null() && !value.is_string()) return "Unknown phase.";
    if (!phase.empty() && phase != "plan" && phase != "day" && phase != "wrap") return "Unknown phase.";
    json next = doc_.meta();
    // An empty or null phase asks for no override, so it is already met when the key is absent;
    // otherwise the stored value must equal the new one.
    if (phase.empty() ? !next.contains("phaseOverride") : next.value("phaseOverride", json()) == phase)
      return std::nullopt;
    if (phase.empty())
      next.erase("phaseOverride");
    else
      next["phaseOverride"] = phase;
    replace("meta", std::move(next), {"phaseOverride"}, actOp("meta", "main"));
    return std::nullopt;
  }

  std::optional<std::string> remind() {
    const json* task = doc_.live("task", id_);
    if (!task) return kGone;
    if (textField(*task, "ownerId").empty()) return "This task has no owner.";
    deliverNotices(doc_, out_, rules::remindNotice(doc_.state, id_, actor_, now_));
    return std::nullopt;
  }

  std::optional<std::string> ripple() {
    if (!doc_.live("schedule", id_)) return kGone;
    // 30 and 30.0 are accepted, while 2.5, "30" and a missing value give nullopt. The range also
    // makes the cast to int below exact.
    const auto mins = wholeIn(data_.value("mins", json()), -kMaxRippleMins, kMaxRippleMins);
    if (!mins || *mins == 0) return "Enter a whole number of minutes between -10080 and 10080, other than 0.";
    const int delay = static_cast<int>(*mins);
    // Taken before the loop writes the moved items: rippleNotices needs this view of the old
    // schedule together with the state after the writes.
    const json preview = rules::cascadeScheduleDelay(doc_.state, id_, delay);
    const auto items = rules::rippleItems(doc_.state, id_, delay, now_);
    for (const auto& item : items)
      replace("schedule", item, {"start", "end", "delayMins", "status"}, actOp("schedule", item.value("id", "")));
    result_["moved"] = items.size();
    deliverNotices(doc_, out_, rules::rippleNotices(doc_.state, preview, delay, actor_, now_));
    return std::nullopt;
  }

  std::optional<std::string> handover() {
    const std::string to = textField(data_, "to");
    const json* taker = doc_.member(to);
    // A missing or deleted member has level 0 and so fails the same test as a low role. id_ is the
    // person whose tasks move, who cannot also take them.
    if (to.empty() || to == id_ || memberLevel(taker) < 20) return "Pick a team member to take over.";
    const rules::Handover moved = rules::handoverTasks(doc_.state, id_, to);
    for (const auto& task : moved.tasks)
      replace("task", task, {"ownerId", "memberIds", "checklist", "assignments"}, json());
    result_["moved"] = moved.moved;
    if (moved.tasks.empty()) return std::nullopt;
    // One feed entry and one notice cover the whole handover, however many tasks moved; the task
    // writes above pass a null logOp.
    appendFeed(doc_, out_, rules::feedEntryFor(actOp("member", id_), json(), json(), doc_.state, actor_, now_), now_);
    deliverNotices(doc_, out_, rules::handoverNotice(doc_.state, id_, to, moved.moved, actor_, now_));
    return std::nullopt;
  }

  std::optional<std::string> checkin() {
    // "Someone of the event team" checks guests in: team members and leads,
    // not vendors, guests or viewers.
    if (!isTeam(doc_.member(actor_))) return "You are not allowed to do this.";
    const std::string token = textField(data_, "token");
    const json* guest = nullptr;
    if (token.empty()) {
      guest = doc_.live("guest", id_);
    } else {
      // A token takes precedence over id_. The loop does not stop at a match, so if two live
      // guests held the same token, the later one would be used.
      for (const json* g : rules::liveItems(doc_.state, "guest"))
        if (constantTimeEqual(textField(*g, "token"), token)) guest = g;
    }
    if (!guest) return "Not found";
    // A null checkedIn counts as not checked in. A repeated check-in still fills in the result
    // fields below, but keeps the first time.
    const bool already = guest->contains("checkedIn") && !(*guest)["checkedIn"].is_null();
    result_["already"] = already;
    result_["guest"] = textField(*guest, "name");
    // Party sizes are counted whole; a value stored out of range counts as absent.
    const auto adults = wholeIn(guest->value("adults", json()), 0, 100'000);
    const auto children = wholeIn(guest->value("children", json()), 0, 100'000);
    // A missing adults counts as 1 and missing children as 0: a guest with only children 2 is a
    // party of 3, while adults 0 and children 2 make 2.
    result_["party"] = adults.value_or(1) + children.value_or(0);
    result_["table"] = guest->value("table", json()).is_null() ? json("") : (*guest)["table"];
    if (already) return std::nullopt;
    json next = *guest;
    next["checkedIn"] = now_;
    // Read before next is moved away, and from the record itself, because a guest found by token
    // need not be the one id_ names.
    const std::string gid = next.value("id", "");
    replace("guest", std::move(next), {"checkedIn"}, actOp("guest", gid));
    return std::nullopt;
  }

  EventDoc& doc_;
  OpsOutcome& out_;
  const json& op_;
  const json& data_;
  const std::string id_;
  const std::string& actor_;
  int64_t now_;
  json& result_;
};

}  // namespace

std::optional<std::string> runAction(EventDoc& doc, OpsOutcome& out, const json& op, const std::string& actor,
                                     int64_t now, json& result) {
  return Action(doc, out, op, actor, now, result).run();
}

}  // namespace qv
