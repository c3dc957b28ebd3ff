/*
 * Judges a page by the text of its address alone; downloads and camera access both rest on
 * isOwnPage.
 */
#include "core/page_permissions.hpp"

#include "core/shell.hpp"

namespace qv {

bool isOwnPage(std::string_view address) {
  if (!address.starts_with(kOwnOrigin)) return false;
  const std::string_view rest = address.substr(kOwnOrigin.size());
  return rest.empty() || rest.front() == '/';
}

bool isOwnDownload(std::string_view address) {
  constexpr std::string_view kBlob = "blob:";
  return address.starts_with(kBlob) && isOwnPage(address.substr(kBlob.size()));
}

bool grantsMediaCapture(std::string_view pageAddress, MediaRequest request) {
  return request.video && !request.audio && isOwnPage(pageAddress);
}

}  // namespace qv
