/*
 * Builds copies of the open tasks in which one member's work passes to another, without changing
 * the state.
 */
#include "model.hpp"

namespace qv::rules {

Handover handoverTasks(const json& state, const std::string& giverId, const std::string& toId) {
  Handover result;
  for (const json* task : liveItems(state, "task")) {
    if (!isOpenTask(*task)) continue;
    json next = *task;
    if (str(next, "ownerId") == giverId) {
      next["ownerId"] = toId;
      // `moved` counts owned tasks only; a task changed just in its team, checklist or assignments
      // is still in `tasks`.
      ++result.moved;
    }
    if (listHas(list(next, "memberIds"), giverId)) {
      json ids = json::array();
      for (const auto& id : next["memberIds"]) {
        const json& keep = id.is_string() && id.get<std::string>() == giverId ? json(toId) : id;
        // The receiver may already be on the team: [a, b] with a giving to b becomes [b], not [b,
        // b].
        if (!(keep.is_string() && listHas(ids, keep.get<std::string>()))) ids.push_back(keep);
      }
      next["memberIds"] = ids;
    }
    // Checklist items already done stay with the giver.
    if (next.contains("checklist") && next["checklist"].is_array())
      for (auto& item : next["checklist"])
        if (!flag(item, "done") && str(item, "assignee") == giverId) item["assignee"] = toId;
    if (next.contains("assignments") && next["assignments"].is_array())
      for (auto& part : next["assignments"])
        if (str(part, "userId") == giverId && status(part) != "completed") part["userId"] = toId;
    if (next != *task) result.tasks.push_back(std::move(next));
  }
  return result;
}

}  // namespace qv::rules
