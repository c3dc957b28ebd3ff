// quorvel-server: the service the Quorvel client talks to.
#include <malloc.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "api/api.hpp"
#include "auth/auth.hpp"
#include "core/ticker.hpp"
#include "event/hub.hpp"
#include "event/sweeper.hpp"
#include "mail/mail_drop.hpp"
#include "net/server.hpp"
#include "push/push_sender.hpp"
#include "push/vapid_key_file.hpp"
#include "store/repo.hpp"

namespace {

struct Options {
  qv::ListenConfig listen;
  std::filesystem::path data = "data";
  std::optional<std::filesystem::path> client;
  std::vector<std::string> origins;
  bool devCodes = false;
  // Held in MiB: shifted down by 20 here and back up in main, so --upload-mb 5 becomes 5 << 20 =
  // 5242880 bytes.
  size_t uploadMb = qv::kDefaultUploadLimit >> 20;
};

void usage() {
  std::cerr << "usage: quorvel-server [--host ADDR] [--port N] [--data DIR] [--client DIR] "
               "[--origin ORIGIN]... [--dev-codes] [--upload-mb N]\n";
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the argument after the flag and moves `i` past it, so the loop does not read it as a
    // flag. Null when the flag comes last, which fails the parse.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--dev-codes") {
      o.devCodes = true;
    } else if (a == "--upload-mb") {
      const char* v = value();
      if (!v) return false;
      try {
        long mb = std::stol(v);
        if (mb < 1 || mb > 4096) return false;
        o.uploadMb = static_cast<size_t>(mb);
      } catch (...) {
        return false;
      }
    } else if (a == "--host" || a == "--port" || a == "--data" || a == "--client" || a == "--origin") {
      const char* v = value();
      if (!v) return false;
      if (a == "--host") o.listen.host = v;
      if (a == "--data") o.data = v;
      if (a == "--client") o.client = std::filesystem::path(v);
      if (a == "--origin") o.origins.emplace_back(v);
      if (a == "--port") {
        try {
          int port = std::stoi(v);
          // Port 0 is accepted: the system then picks a free one, which is why the listening line
          // prints the port handed to the callback.
          if (port < 0 || port > 65535) return false;
          o.listen.port = static_cast<unsigned short>(port);
        } catch (...) {
          return false;
        }
      }
    } else {
      return false;
    }
  }
  return true;
}

// Compares the text and resolves nothing, so another host name that leads to this machine does not
// count.
bool isLoopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    usage();
    return 2;
  }
  // The codes are answered to the browser in this mode, so the service must not listen where other
  // machines reach it.
  if (o.devCodes && !isLoopback(o.listen.host)) {
    std::cerr << "--dev-codes is only allowed on a loopback address.\n";
    return 2;
  }
  // Buffers past this size (bodies and messages being received, snapshots)
  // go back to the system when freed: left to grow, the threshold would keep
  // what peers made the service hold resident after they are gone.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  try {
    // Creates the data directory along the way, which the database opened next needs.
    std::filesystem::create_directories(o.data / "files");
    // Locals are destroyed in reverse order, so keep users below what they use: the sweeper joins
    // its thread while the hub and the repo still exist.
    qv::Repo repo((o.data / "quorvel.db").string());
    qv::MailDrop mail(o.data / "mail");
    // Loopback http endpoints are for local test receivers, like the codes.
    qv::push::PushSender pusher(repo, qv::push::loadOrCreateVapidKey(o.data / "push-key.pem"), o.devCodes);
    qv::Auth auth(repo, mail, o.devCodes);
    qv::Hub hub(repo);
    hub.loadAll();
    hub.setMailDrop(&mail);
    hub.setPushSender(&pusher);
    // Its thread sweeps at once, so the events must be loaded and both senders set by now; a
    // window swept over no events would still be stored as done.
    qv::Sweeper sweeper(hub, repo);
    qv::Ticker presence(qv::kPresenceEvery, [&] { hub.flushPresence(); });
    qv::ApiConfig config;
    config.extraOrigins = o.origins;
    config.clientDir = o.client;
    config.filesDir = o.data / "files";
    config.uploadLimit = o.uploadMb << 20;
    config.push = &pusher;
    qv::Api api(config, auth, hub, repo);
    if (o.devCodes) std::cerr << "warning: --dev-codes is on: sign-in codes are also answered to the browser.\n";
    return qv::runServer(o.listen, api, auth, hub, [&](unsigned short port) {
      std::cout << "listening on http://" << o.listen.host << ":" << port << std::endl;
    });
  } catch (const std::exception& e) {
    // Failures while starting or serving exit with 1, refused arguments with 2.
    std::cerr << "quorvel-server: " << e.what() << "\n";
    return 1;
  }
}
