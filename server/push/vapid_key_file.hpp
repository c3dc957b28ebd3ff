#pragma once
// The service's VAPID key pair, made on first start and kept in the data
// folder (readable by the service's user only); every later start reads it,
// so subscriptions made against its public key keep working.
#include <filesystem>

#include "push/web_push.hpp"

namespace qv::push {

// Throws when the file exists but holds no usable key: it is never replaced,
// since a new key would silently orphan every stored subscription.
EcKey loadOrCreateVapidKey(const std::filesystem::path& file);

}  // namespace qv::push
