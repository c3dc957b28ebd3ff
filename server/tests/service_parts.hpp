#pragma once
// The service's parts on a fresh data folder, assembled as the service
// starts them, for tests of the routes and of the running service.
#include <filesystem>
#include <memory>

#include "api/api.hpp"
#include "core/secrets.hpp"

namespace qv::test {

struct ServiceParts {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-service-" + newId("", 8));
  std::unique_ptr<Repo> repo;
  std::unique_ptr<MailDrop> mail;
  std::unique_ptr<Auth> auth;
  std::unique_ptr<Hub> hub;
  std::unique_ptr<Api> api;

  // Sign-in codes are answered (dev codes); uploads go below `dir`.
  void assemble(ApiConfig config = {}) {
    std::filesystem::create_directories(dir / "files");
    repo = std::make_unique<Repo>((dir / "quorvel.db").string());
    mail = std::make_unique<MailDrop>(dir / "mail");
    auth = std::make_unique<Auth>(*repo, *mail, true);
    hub = std::make_unique<Hub>(*repo);
    config.filesDir = dir / "files";
    api = std::make_unique<Api>(config, *auth, *hub, *repo);
  }

  ~ServiceParts() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace qv::test
