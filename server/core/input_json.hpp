#pragma once
// JSON that comes from outside (request bodies, socket frames). Copying,
// printing and comparing parsed values recurse once per level, so a deeply
// nested document could overflow the stack long after it was parsed: nesting
// beyond a small limit is refused before parsing. A field may hold any type:
// the library's value() and get<>() throw on the wrong one, so fields are
// read through a type check. A browser text cut inside an emoji holds half
// a surrogate pair, which its JSON writer sends as a lone \u escape; the
// library refuses those, so they are read as U+FFFD instead of losing the
// whole message.
#include <string_view>

#include "core/json.hpp"

namespace qv {

inline constexpr int kMaxInputDepth = 64;

// True when arrays and objects nest deeper than kMaxInputDepth (brackets
// inside strings do not count). Linear, no allocation.
bool nestedTooDeep(std::string_view text);

// The parsed value, with each lone surrogate escape read as U+FFFD (a valid
// pair stays the character it encodes); a discarded value when the text is
// not JSON or nests too deeply. `tooDeep`, when given, tells the two apart.
json parseInput(std::string_view text, bool* tooDeep = nullptr);

// True when `value` is an object whose `key` is the boolean true; any other
// type reads as absent.
bool isTrue(const json& value, const char* key);

}  // namespace qv
