#pragma once
// What each person receives: direct messages only to their two people, no
// other member's calendar key, guest tokens only to the team, and a reduced
// copy of the event for guests and viewers.
#include <optional>
#include <string>

#include "core/json.hpp"
#include "doc/event_doc.hpp"

namespace qv {

// The record as this viewer may see it, or nullopt when hidden. Works on
// tombstones too (their kept content decides).
std::optional<json> viewOf(const EventDoc& doc, const std::string& kind, const json& rec, const json* viewer);
// The whole state for a snapshot or export: tombstones left out.
json stateFor(const EventDoc& doc, const json* viewer);
// A delta change (from changeFor) for this viewer, or nullopt.
std::optional<json> changeForViewer(const EventDoc& doc, const json& change, const json* viewer);
// Whether this viewer may see a feed entry (its record must be visible).
bool feedVisible(const EventDoc& doc, const json& entry, const json* viewer);
// Newest first, filtered.
json feedFor(const EventDoc& doc, const json* viewer);
json notifsFor(const EventDoc& doc, const std::string& userId);

}  // namespace qv
