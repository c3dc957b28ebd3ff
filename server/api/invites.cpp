/*
 * Invitations live in the repository, while roles and members come from the hub's event documents.
 * Listing, creating and revoking need a role level of at least 40 in the event. Previewing and
 * joining start from a code, and both go through usable(), so they agree on what still works.
 * Joining then adds the member and notes the use in one commit.
 */
#include "api/invites.hpp"

#include "core/numbers.hpp"
#include "core/secrets.hpp"
#include "core/text.hpp"
#include "doc/event_doc.hpp"
#include "event/membership.hpp"
#include "event/rights.hpp"
#include "rules.hpp"

namespace qv {

namespace {
const char* kGone = "This invitation is not valid any more.";
constexpr int64_t kDayMs = 86'400'000;
constexpr size_t kMaxOpen = 100;
}  // namespace

Answer Invitations::list(const std::string& eventId, const User& user, int64_t now) {
  if (rules::roleLevel(hub_.roleOf(eventId, user.id)) < 40)
    return Answer::error(403, "Only coordinators can see invitations.");
  json out = json::array();
  // One whose uses are spent is still listed until it expires or is revoked.
  for (const auto& i : repo_.invitesOf(eventId))
    if (!i.revoked && i.exp > now) out.push_back(i.view());
  return Answer::ok(out);
}

Answer Invitations::create(const std::string& eventId, const User& user, const json& body, int64_t now) {
  const std::string mine = hub_.roleOf(eventId, user.id);
  if (rules::roleLevel(mine) < 40) return Answer::error(403, "Only coordinators can invite people.");
  const json role = body.value("role", json());
  if (!role.is_string() || !isRoleId(role)) return Answer::error(400, "Choose a role.");
  // The role offered is weighed against the inviter's own, as passing the level check above is not
  // enough to hand out every role.
  if (!mayInvite(mine, role)) return Answer::error(403, "Only administrators can invite administrators.");
  auto days = wholeIn(body.value("days", json()), 1, 365);
  if (!days) return Answer::error(400, "Days must be a whole number from 1 to 365.");
  auto maxUses = wholeIn(body.value("maxUses", json()), 1, 1000);
  if (!maxUses) return Answer::error(400, "Maximum uses must be a whole number from 1 to 1000.");
  const json label = body.value("label", json(""));
  if (!label.is_string() || charCount(label.get<std::string>()) > 100)
    return Answer::error(400, "Invalid value for label.");
  size_t open = 0;
  // Adds 1 for each invitation neither revoked nor expired. Spent ones count towards the 100 too,
  // so revoking them makes room.
  for (const auto& i : repo_.invitesOf(eventId)) open += !i.revoked && i.exp > now;
  if (open >= kMaxOpen) return Answer::error(400, "Too many open invitations.");
  // The code is a fresh secret and the uses start at 0. Seven days add 7 * 86,400,000 =
  // 604,800,000 ms to now.
  InviteRow invite{newSecret(), eventId, role, label, 0, *maxUses, now + *days * kDayMs, false, user.id};
  repo_.createInvite(invite);
  return Answer::ok(invite.view());
}

Answer Invitations::revoke(const std::string& eventId, const User& user, const json& body) {
  if (rules::roleLevel(hub_.roleOf(eventId, user.id)) < 40)
    return Answer::error(403, "Only coordinators can invite people.");
  const json code = body.value("code", json());
  auto invite = code.is_string() && isSafeId(code.get<std::string>()) ? repo_.invite(code) : std::nullopt;
  // The event is compared as well, so a coordinator of one event cannot revoke another's
  // invitation by its code; the answer is the same as for an unknown code.
  if (!invite || invite->eventId != eventId || invite->revoked) return Answer::error(404, "Invitation not found.");
  repo_.revokeInvite(invite->code);
  return Answer::ok({{"ok", true}});
}

std::optional<InviteRow> Invitations::usable(const std::string& code, int64_t now) {
  if (!isSafeId(code)) return std::nullopt;
  auto invite = repo_.invite(code);
  // Both limits are exclusive: an invitation expiring exactly now is over, and with maxUses 3 the
  // third use is the last.
  if (!invite || invite->revoked || invite->exp <= now || invite->uses >= invite->maxUses) return std::nullopt;
  // An invitation may outlast its event; without the event's meta it is of no use.
  if (hub_.metaOf(invite->eventId).is_null()) return std::nullopt;
  return invite;
}

// Looking does not count as a use. The code is all that is asked for, so the answer is limited to
// four fields.
Answer Invitations::preview(const std::string& code, int64_t now) {
  auto invite = usable(code, now);
  if (!invite) return Answer::error(404, kGone);
  json meta = hub_.metaOf(invite->eventId);
  return Answer::ok({{"title", meta.value("title", json(""))},
                     {"start", meta.value("start", json())},
                     {"role", invite->role},
                     {"label", invite->label}});
}

Answer Invitations::join(const User& user, const json& body, int64_t now) {
  const json code = body.value("code", json());
  if (!code.is_string()) return Answer::error(404, kGone);
  // Held from the check of the uses until the change is done. Otherwise two people joining at once
  // could both see the last use as free.
  std::lock_guard lock(joinMu_);
  auto invite = usable(code, now);
  if (!invite) return Answer::error(404, kGone);
  std::optional<Answer> answer;
  const bool stored = hub_.change(invite->eventId, [&](EventDoc& doc, OpsOutcome& out) {
    // Set first so that an existing member gets the event's id as well; the refusal below replaces
    // it.
    answer = Answer::ok({{"id", invite->eventId}});
    if (doc.member(user.id)) return;  // already in: the invitation is not used
    const json* maker = doc.member(invite->by);
    // The maker's role is read now, not as it was when the invitation was made, so an invitation
    // to a role they may no longer give stops working. A maker who has left counts with an empty
    // role.
    if (!mayInvite(maker ? textField(*maker, "role") : "", invite->role)) {
      answer = Answer::error(404, kGone);
      return;
    }
    joinEvent(doc, out, user, invite->role, now);
    // The use travels in the same commit as the new member, rather than as a separate write to the
    // repository.
    out.commit.invitesUsed.push_back(invite->code);
  });
  // The callback did not run, so the event went away after usable() had looked.
  if (!answer) return Answer::error(404, kGone);
  return stored ? *answer : Answer::serverFault();
}

}  // namespace qv
