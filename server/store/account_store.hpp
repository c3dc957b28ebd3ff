#pragma once
// What a person keeps outside any event: saved templates and push
// subscriptions, in tables of the service's database (created by Repo).
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "store/db.hpp"

namespace qv {

struct SavedTemplate {
  std::string id, name;
  json plan;
};

class AccountStore {
 public:
  explicit AccountStore(Db& db) : db_(db) {}

  std::string saveTemplate(const std::string& userId, const std::string& name, const json& plan);
  std::vector<SavedTemplate> templatesOf(const std::string& userId);  // oldest first
  std::optional<SavedTemplate> templateOf(const std::string& userId, const std::string& id);

  // Keeps at most `keep` subscriptions per person, newest first; one per endpoint.
  void savePushSubscription(const std::string& userId, const std::string& endpoint, const json& sub, size_t keep);
  std::vector<json> pushSubscriptionsOf(const std::string& userId);  // oldest first
  void deletePushSubscription(const std::string& userId, const std::string& endpoint);

  void forgetUser(const std::string& userId);

 private:
  Db& db_;
};

}  // namespace qv
