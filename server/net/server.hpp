#pragma once
// The network side: HTTP and the event socket on one port.
#include <functional>
#include <string>

namespace qv {

class Api;
class Auth;
class Hub;

struct ListenConfig {
  std::string host = "127.0.0.1";
  unsigned short port = 8787;
  int threads = 4;
};

// Runs until SIGINT or SIGTERM. `onListening` gets the bound port.
int runServer(const ListenConfig& config, Api& api, Auth& auth, Hub& hub,
              const std::function<void(unsigned short)>& onListening);

}  // namespace qv
