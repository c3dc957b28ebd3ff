#pragma once
// A host's addresses, looked up within a push request's time. The lookup runs
// on a thread of its own, so a slow name server holds neither the request past
// its deadline nor the stop: an abandoned lookup ends by itself and frees what
// it found.
#include <netdb.h>

#include <memory>
#include <string>

#include "push/stop_flag.hpp"

namespace qv::push {

// The resolved list, or null with `problem` saying why.
std::shared_ptr<const addrinfo> lookUp(const std::string& host, const std::string& port, Clock::time_point deadline,
                                       const StopFlag& stop, std::string& problem);

}  // namespace qv::push
