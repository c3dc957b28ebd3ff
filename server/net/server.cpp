// Everything that touches Boost.Beast lives in this file: compiling it is slow.
#include <utility>

#include "net/server.hpp"

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <chrono>
#include <deque>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "api/api.hpp"
#include "core/secrets.hpp"
#include "event/hub.hpp"

namespace qv {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr size_t kMaxHeader = 16 * 1024;
constexpr size_t kMaxFrame = 8 * 1024 * 1024;

void logRequest(const std::string& method, const std::string& path, int status,
                std::chrono::steady_clock::time_point started) {
  auto ms = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  std::cerr << method << ' ' << loggableRoute(path) << ' ' << status << ' ' << ms / 1000.0 << "ms\n";
}

// "/api/events/{id}/ws" → the id segment (still raw), or "" when not a socket path.
std::string socketEventId(const std::string& path) {
  const std::string prefix = "/api/events/";
  if (path.rfind(prefix, 0) != 0 || path.size() < prefix.size() + 4 || path.substr(path.size() - 3) != "/ws") return "";
  return path.substr(prefix.size(), path.size() - prefix.size() - 3);
}

class WsSession : public Peer, public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(tcp::socket&& socket, Hub& hub, Auth& auth) : ws_(std::move(socket)), hub_(hub), auth_(auth) {}

  void start(http::request<http::string_body> req, std::string eventId, std::string token) {
    eventId_ = std::move(eventId);
    token_ = std::move(token);
    ws_.read_message_max(kMaxFrame);
    ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(30), std::chrono::seconds(60), true});
    ws_.async_accept(req, beast::bind_front_handler(&WsSession::onAccept, shared_from_this()));
  }

  void send(std::string text) override {
    asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      if (self->closing_) return;
      self->queue_.push_back(std::move(text));
      if (self->queue_.size() == 1) self->writeNext();
    });
  }

  void close(int code, std::string reason) override {
    asio::post(ws_.get_executor(), [self = shared_from_this(), code, reason = std::move(reason)] {
      if (self->closing_) return;
      self->closing_ = true;
      self->closeCode_ = code;
      self->closeReason_ = reason;
      if (self->queue_.empty()) self->sendClose();
    });
  }

 private:
  void onAccept(beast::error_code ec) {
    if (ec) return;
    auto who = auth_.authenticate(token_, nowMs());
    token_.clear();
    if (!who) return refuse(kCloseNoAccess, "Please sign in again.");
    if (!isSafeId(eventId_)) return refuse(kCloseNoEvent, "Not found");
    userId = who->user.id;
    sessionHash = who->sessionHash;
    joined_ = true;
    int code = hub_.connect(eventId_, shared_from_this());
    if (code != 0) {
      joined_ = false;
      return refuse(code, code == kCloseNoEvent ? "Not found" : "No access");
    }
    read();
  }

  void refuse(int code, const char* reason) {
    closing_ = true;
    closeCode_ = code;
    closeReason_ = reason;
    sendClose();
  }

  void read() { ws_.async_read(buffer_, beast::bind_front_handler(&WsSession::onRead, shared_from_this())); }

  void onRead(beast::error_code ec, std::size_t) {
    if (ec) return leave();
    if (!ws_.got_text()) {
      buffer_.consume(buffer_.size());
      return read();
    }
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    // The next frame is read once this one is handled: operations may wait
    // for a group commit on another thread, and a socket's frames keep their order.
    hub_.handleFrame(eventId_, shared_from_this(), text,
                     [self = shared_from_this()] { asio::post(self->ws_.get_executor(), [self] { self->read(); }); });
  }

  void writeNext() {
    ws_.text(true);
    ws_.async_write(asio::buffer(queue_.front()), beast::bind_front_handler(&WsSession::onWrite, shared_from_this()));
  }

  void onWrite(beast::error_code ec, std::size_t) {
    if (ec) return leave();
    queue_.pop_front();
    if (!queue_.empty()) return writeNext();
    if (closing_) sendClose();
  }

  void sendClose() {
    if (closeSent_) return;
    closeSent_ = true;
    websocket::close_reason reason(static_cast<websocket::close_code>(closeCode_), closeReason_);
    ws_.async_close(reason, [self = shared_from_this()](beast::error_code) { self->leave(); });
  }

  void leave() {
    if (!joined_) return;
    joined_ = false;
    hub_.disconnect(eventId_, shared_from_this());
  }

  websocket::stream<beast::tcp_stream> ws_;
  Hub& hub_;
  Auth& auth_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  std::string eventId_, token_;
  bool joined_ = false, closing_ = false, closeSent_ = false;
  int closeCode_ = 1000;
  std::string closeReason_;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, Api& api, Hub& hub, Auth& auth)
      : stream_(std::move(socket)), api_(api), hub_(hub), auth_(auth) {}

  void start() {
    asio::dispatch(stream_.get_executor(), beast::bind_front_handler(&HttpSession::read, shared_from_this()));
  }

 private:
  void read() {
    parser_.emplace();
    parser_->header_limit(kMaxHeader);
    stream_.expires_after(std::chrono::seconds(60));
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&HttpSession::onHeader, shared_from_this()));
  }

  // The body's limit depends on the path: uploads may be larger.
  void onHeader(beast::error_code ec, std::size_t) {
    if (ec) return onRead(ec, 0);
    parser_->body_limit(api_.bodyLimitFor(std::string(parser_->get().target())));
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&HttpSession::onRead, shared_from_this()));
  }

  void onRead(beast::error_code ec, std::size_t) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout) return shutdown();
    if (ec == http::error::body_limit) {
      // The header is complete: the refusal names the limit and carries CORS.
      const auto& head = parser_->get();
      return respond(api_.tooLarge(requestOf(head)), head.version(), false, false);
    }
    if (ec == http::error::header_limit) return replyPlain(431, R"({"error":"The request is too large."})");
    if (ec) return replyPlain(400, R"({"error":"Bad request."})", true);
    started_ = std::chrono::steady_clock::now();
    auto req = parser_->release();
    const std::string target(req.target());
    const auto q = target.find('?');
    const std::string path = target.substr(0, q);

    if (websocket::is_upgrade(req)) {
      const std::string eventId = socketEventId(path);
      const auto origin = req.find(http::field::origin);
      if (eventId.empty()) return replyPlain(404, R"({"error":"Not found."})");
      if (origin != req.end() && !api_.originAllowed(std::string(origin->value()), std::string(req[http::field::host])))
        return replyPlain(403, R"({"error":"Origin not allowed."})");
      logRequest("WS", "/api/events/…/ws", 101, started_);
      const std::string token = queryParam(q == std::string::npos ? "" : target.substr(q + 1), "token");
      stream_.expires_never();
      std::make_shared<WsSession>(stream_.release_socket(), hub_, auth_)->start(std::move(req), eventId, token);
      return;
    }

    HttpRequest in = requestOf(req);
    in.hasLength = req.has_content_length() || req.chunked();
    in.body = std::move(req.body());
    beast::error_code addrEc;
    auto remote = stream_.socket().remote_endpoint(addrEc);
    in.clientAddr = addrEc ? "" : remote.address().to_string();

    HttpResponse out = api_.handle(in);
    logRequest(in.method, in.path, out.status, started_);
    respond(std::move(out), req.version(), req.keep_alive(), in.method == "HEAD");
  }

  // Method, path, query and headers of a request; the body is the caller's.
  static HttpRequest requestOf(const http::request<http::string_body>& req) {
    HttpRequest in;
    const std::string target(req.target());
    const auto q = target.find('?');
    in.method = std::string(req.method_string());
    in.path = target.substr(0, q);
    in.query = q == std::string::npos ? "" : target.substr(q + 1);
    for (const auto& h : req) {
      std::string name(h.name_string());
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      in.headers[name] = std::string(h.value());
    }
    return in;
  }

  void respond(HttpResponse out, unsigned version, bool keepAlive, bool head) {
    auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(out.status), version);
    res->set(http::field::server, "quorvel-server");
    if (!out.contentType.empty()) res->set(http::field::content_type, out.contentType);
    for (const auto& [k, v] : out.headers) res->set(k, v);
    if (!head) res->body() = std::move(out.body);
    res->keep_alive(keepAlive);
    res->prepare_payload();
    if (head) res->content_length(out.body.size());
    write(res);
  }

  void replyPlain(int status, const char* body, bool close = false) {
    auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
    res->set(http::field::content_type, "application/json; charset=utf-8");
    res->body() = body;
    res->keep_alive(!close && status < 413);
    res->prepare_payload();
    write(res);
  }

  void write(const std::shared_ptr<http::response<http::string_body>>& res) {
    http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
      if (ec) return self->shutdown();
      if (!res->keep_alive()) return self->closeAfterAnswer();
      self->read();
    });
  }

  void shutdown() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  }

  // A refused request may still be sending its body (an upload over the
  // limit). Closing with unread bytes resets the connection, and the peer
  // can lose the answer it has not read yet: read and drop the rest first,
  // for a bounded time.
  void closeAfterAnswer() {
    shutdown();
    stream_.expires_after(std::chrono::seconds(10));
    drain_.resize(64 * 1024);
    discardRest();
  }

  void discardRest() {
    stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec) self->discardRest();
    });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::vector<char> drain_;
  Api& api_;
  Hub& hub_;
  Auth& auth_;
  std::chrono::steady_clock::time_point started_;
};

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(asio::io_context& ioc, tcp::endpoint at, Api& api, Hub& hub, Auth& auth)
      : ioc_(ioc), acceptor_(asio::make_strand(ioc)), api_(api), hub_(hub), auth_(auth) {
    acceptor_.open(at.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(at);
    acceptor_.listen(asio::socket_base::max_listen_connections);
  }
  unsigned short port() const { return acceptor_.local_endpoint().port(); }
  void accept() {
    acceptor_.async_accept(asio::make_strand(ioc_), beast::bind_front_handler(&Listener::onAccept, shared_from_this()));
  }

 private:
  void onAccept(beast::error_code ec, tcp::socket socket) {
    if (!ec) {
      // Small frames (acks, then deltas) must not wait for the peer's delayed ACK.
      beast::error_code opt;
      socket.set_option(tcp::no_delay(true), opt);
      std::make_shared<HttpSession>(std::move(socket), api_, hub_, auth_)->start();
    }
    accept();
  }
  asio::io_context& ioc_;
  tcp::acceptor acceptor_;
  Api& api_;
  Hub& hub_;
  Auth& auth_;
};

}  // namespace

int runServer(const ListenConfig& config, Api& api, Auth& auth, Hub& hub,
              const std::function<void(unsigned short)>& onListening) {
  asio::io_context ioc(config.threads);
  tcp::resolver resolver(ioc);
  auto endpoints = resolver.resolve(config.host, std::to_string(config.port));
  auto listener = std::make_shared<Listener>(ioc, endpoints.begin()->endpoint(), api, hub, auth);
  listener->accept();
  onListening(listener->port());
  asio::signal_set signals(ioc, SIGINT, SIGTERM);
  signals.async_wait([&](beast::error_code, int) { ioc.stop(); });
  std::vector<std::thread> threads;
  for (int i = 1; i < config.threads; ++i) threads.emplace_back([&] { ioc.run(); });
  ioc.run();
  for (auto& t : threads) t.join();
  return 0;
}

}  // namespace qv
