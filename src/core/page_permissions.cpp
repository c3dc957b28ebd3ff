#include "core/page_permissions.hpp"

#include "core/shell.hpp"

namespace qv {

bool isOwnPage(std::string_view address) {
  if (!address.starts_with(kOwnOrigin)) return false;
  const std::string_view rest = address.substr(kOwnOrigin.size());
  return rest.empty() || rest.front() == '/';
}

bool grantsMediaCapture(std::string_view pageAddress, MediaRequest request) {
  return request.video && !request.audio && isOwnPage(pageAddress);
}

}  // namespace qv
