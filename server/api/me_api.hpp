#pragma once
// The signed-in person's own account: read it, change it, delete it.
#include "auth/auth.hpp"
#include "core/json.hpp"
#include "event/hub.hpp"
#include "store/account_store.hpp"
#include "store/repo.hpp"

namespace qv {

class MeApi {
 public:
  MeApi(Repo& repo, Hub& hub, AccountStore& accounts) : repo_(repo), hub_(hub), accounts_(accounts) {}
  // The account, with the session's download key for the links that leave the app.
  Answer get(const SignedIn& who, const std::string& downloadKey) const {
    json account = who.user.account();
    account["downloadKey"] = downloadKey;
    return Answer::ok(account);
  }
  Answer update(const SignedIn& who, const json& body);
  // Leaves every event and forgets the person in one transaction.
  Answer remove(const SignedIn& who);

 private:
  Repo& repo_;
  Hub& hub_;
  AccountStore& accounts_;
};

}  // namespace qv
