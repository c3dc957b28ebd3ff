// Built-in plans are JSON files (templates/*.json, or $QV_TEMPLATE_DIR), read
// once and listed by their `order`. A plan holds `key`, `name`, `blurb`,
// `type` and the lists `activities`, `tasks`, `schedule`, `budget` (and
// `risks` in saved plans). Records carry plan-local `id`s that `activityId`,
// `parentId`, `deps`, `after` and `taskId` refer to; instants are offsets from
// the event's start ("-270d", "-2h", "+30m", or milliseconds); checklist
// entries may be plain texts.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "model.hpp"

namespace qv::rules {

namespace {

std::filesystem::path templateDir() {
  if (const char* dir = std::getenv("QV_TEMPLATE_DIR"); dir && *dir) return dir;
  return QV_TEMPLATE_DIR_DEFAULT;
}

bool wellFormed(const json& tpl) {
  return tpl.is_object() && !str(tpl, "key").empty() && !str(tpl, "name").empty() && tpl.contains("tasks") &&
         tpl["tasks"].is_array();
}

json loadTemplates() {
  json all = json::array();
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(templateDir(), ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  for (const auto& file : files) {
    std::ifstream in(file);
    json tpl = json::parse(in, nullptr, false);
    if (!wellFormed(tpl)) {
      std::cerr << "quorvel: skipping template file " << file.filename() << ": not a valid plan\n";
      continue;
    }
    all.push_back(std::move(tpl));
  }
  std::stable_sort(all.begin(), all.end(), [](const json& a, const json& b) {
    return num(a, "order").value_or(1e9) < num(b, "order").value_or(1e9);
  });
  return all;
}

const json& builtIns() {
  static const json all = loadTemplates();
  return all;
}

}  // namespace

json listTemplates() {
  json out = json::array();
  for (const auto& tpl : builtIns()) {
    json activities = json::array();
    for (const auto& act : list(tpl, "activities")) {
      long long n = 0;
      for (const auto& task : list(tpl, "tasks"))
        if (str(task, "activityId") == str(act, "id")) ++n;
      activities.push_back({{"icon", str(act, "icon")}, {"n", n}});
    }
    out.push_back({{"key", tpl["key"]},
                   {"name", tpl["name"]},
                   {"blurb", str(tpl, "blurb")},
                   {"activities", activities},
                   {"type", str(tpl, "type")}});
  }
  return out;
}

json findTemplate(const std::string& key) {
  for (const auto& tpl : builtIns())
    if (str(tpl, "key") == key) return tpl;
  return nullptr;
}

}  // namespace qv::rules
