// Everything that touches Boost.Beast lives in this file: compiling it is slow.
#include <utility>

#include "net/server.hpp"

#include <sys/resource.h>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "api/api.hpp"
#include "core/address_key.hpp"
#include "core/log_line.hpp"
#include "core/secrets.hpp"
#include "event/hub.hpp"
#include "net/arrival_pace.hpp"
#include "net/connections.hpp"
#include "net/held_text.hpp"
#include "net/incoming_body.hpp"
#include "net/liveness.hpp"
#include "net/send_queue.hpp"
#include "net/take_rate.hpp"

namespace qv {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr size_t kMaxHeader = 16 * 1024;
constexpr size_t kMaxFrame = 8 * 1024 * 1024;
// The delta of a message reaches a peer that keeps up.
static_assert(kMaxWaitingBytes >= kMaxFrame);
// What every socket keeps for the messages it receives, uncounted: most
// messages fit. A longer message's room doubles as it arrives, taken from its
// account's share of the budget of bytes held for peers before it is
// allocated. Growth stops one byte past the largest message, room for a read
// that finds the message's end or its excess.
constexpr HeldText::Growth kMessageGrowth{.own = 2 * 1024, .first = 2 * 1024};
constexpr size_t kMessageRoom = kMaxFrame + 1;
// A request's header must be complete this long after the connection became
// idle: a keep-alive connection left idle, or one sending its header byte by
// byte, is closed then.
constexpr auto kHeaderTimeout = std::chrono::seconds(10);
constexpr auto kBodyTimeout = std::chrono::seconds(60);
constexpr auto kSocketHandshakeTimeout = std::chrono::seconds(10);
// How long the rest of a refused request is read and dropped before the connection closes.
constexpr auto kDrainTimeout = std::chrono::seconds(10);
// An answer built for a request waits in memory until the kernel took it
// all; those up to this size go uncounted: a connection holds one at a time,
// and the kernel mostly takes one at once.
constexpr size_t kUncountedAnswer = 16 * 1024;
// Out of file descriptors, accept() fails at once until one is freed.
constexpr auto kAcceptBackoff = std::chrono::milliseconds(100);
// On SIGTERM or SIGINT, how long open connections get to finish and close:
// a peer that reads needs a round trip or two; one that stopped reading holds
// the stop this long.
constexpr auto kStopGrace = std::chrono::milliseconds(500);
constexpr int kCloseGoingAway = 1001;
constexpr int kCloseTooFarBehind = 1008;
constexpr int kCloseStalled = 1008;
constexpr int kCloseServerFault = 1011;
constexpr int kCloseTryLater = 1013;
// How long a closing socket's peer gets to read what is queued and the close.
constexpr auto kCloseGrace = std::chrono::seconds(5);

void logRequest(const std::string& method, const std::string& path, int status,
                std::chrono::steady_clock::time_point started) {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.3fms", us / 1000.0);
  logLine(method + ' ' + loggableRoute(path) + ' ' + std::to_string(status) + ' ' + ms);
}

// What waits for a peer that takes nothing never reaches it: a reset lets the
// kernel drop it at once instead of holding it for the peer.
template <class Stream>
void cutOffUntaken(Stream& stream) {
  beast::error_code ec;
  stream.socket().set_option(asio::socket_base::linger(true, 0), ec);
  stream.close();
}

// "127.0.0.1:8787", "[::1]:8787".
std::string hostPort(const tcp::endpoint& at) {
  const std::string addr = at.address().to_string();
  return (at.address().is_v6() ? "[" + addr + "]" : addr) + ":" + std::to_string(at.port());
}

// "/api/events/{id}/ws" → the id segment (still raw), or "" when not a socket path.
std::string socketEventId(const std::string& path) {
  const std::string prefix = "/api/events/";
  if (path.rfind(prefix, 0) != 0 || path.size() < prefix.size() + 4 || path.substr(path.size() - 3) != "/ws") return "";
  return path.substr(prefix.size(), path.size() - prefix.size() - 3);
}

class WsSession : public Peer, public Connection, public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(tcp::socket&& socket, std::unique_ptr<Connections::Slot> slot, Hub& hub, Auth& auth)
      : ws_(std::move(socket)), slot_(std::move(slot)), hub_(hub), auth_(auth) {}

  void start(const http::request<http::buffer_body>& req, std::string eventId, std::string token) {
    slot_->attach(shared_from_this());
    eventId_ = std::move(eventId);
    token_ = std::move(token);
    ws_.read_message_max(kMaxFrame);
    ws_.set_option(websocket::stream_base::timeout{kSocketHandshakeTimeout, websocket::stream_base::none(), false});
    ws_.async_accept(req, beast::bind_front_handler(&WsSession::onAccept, shared_from_this()));
  }

  void send(std::string text) override { queue(std::move(text), FrameKind::other); }
  void sendSnapshot(std::string text) override { queue(std::move(text), FrameKind::snapshot); }
  void sendAck(std::string text) override { queue(std::move(text), FrameKind::ack); }
  bool needsSnapshot() const override { return !closing_ && !queue_.holdsSnapshot(); }

  void close(int code, std::string reason) override {
    ++posted_;
    asio::post(ws_.get_executor(), [self = shared_from_this(), code, reason = std::move(reason)] {
      --self->posted_;
      self->beginClose(code, reason);
    });
  }

  void stop() override { close(kCloseGoingAway, "Server stopping"); }
  void forget() override { leave(); }

 private:
  void onAccept(beast::error_code ec) {
    if (ec) return;
    opened_ = true;
    if (closing_) return sendClose();
    closeOnFault("opening", [this] { enter(); });
  }

  void enter() {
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
    // Small messages may use the part of the budget kept for them.
    message_.emplace(slot_->heldBytes(), messagesOf(userId), kMessageGrowth);
    read();
    watchIdle();
  }

  Liveness& liveness() { return beast::get_lowest_layer(ws_).rate_policy(); }

  // Our own time-out, not the stream's: that one counts only bytes received.
  void watchIdle() {
    if (!joined_) return;
    auto& socket = beast::get_lowest_layer(ws_).socket();
    const auto action = liveness().check(Liveness::Clock::now(), unsentBytes(socket.native_handle()));
    if (action == Liveness::close) return cutOffUntaken(beast::get_lowest_layer(ws_));
    if (action == Liveness::ping && !pinging_) {
      pinging_ = true;
      ws_.async_ping({}, [self = shared_from_this()](beast::error_code) { self->pinging_ = false; });
    }
    idle_.expires_after(kLivenessCheckEvery);
    idle_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->watchIdle();
    });
  }

  // What the hub sends while handling this socket's own frame (its ack, the
  // delta) goes straight to the write queue: posted, it would wait for the
  // rest of the handler and often wake another thread. Frames posted before
  // and not yet queued go first, so everything keeps its order.
  void queue(std::string text, FrameKind kind) {
    if (handlingHere() && posted_ == 0) return queueWrite(std::move(text), kind);
    ++posted_;
    asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text), kind]() mutable {
      --self->posted_;
      self->queueWrite(std::move(text), kind);
    });
  }

  bool handlingHere() const { return handling == this; }

  void queueWrite(std::string text, FrameKind kind) {
    if (closing_) return;
    if (!queue_.push(std::move(text), kind)) {
      // The peer reads too little to keep up: what it was to get is
      // dropped but its acks, and it reconnects for a fresh snapshot.
      queue_.dropWaiting();
      return beginClose(kCloseTooFarBehind, "Too far behind");
    }
    if (queue_.size() == 1) writeNext();
  }

  // Frames already queued (acknowledgements of stored changes) go out before
  // the close; a peer that reads nothing lets neither out, and is cut off.
  void beginClose(int code, std::string reason) {
    if (closing_) return;
    closing_ = true;
    closeCode_ = code;
    closeReason_ = std::move(reason);
    cutOff_.expires_after(kCloseGrace);
    cutOff_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) beast::get_lowest_layer(self->ws_).close();
    });
    // Before the handshake is done, onAccept sends the close.
    if (opened_ && queue_.empty()) sendClose();
  }

  void refuse(int code, const char* reason) {
    closing_ = true;
    closeCode_ = code;
    closeReason_ = reason;
    sendClose();
  }

  // When the message's account holds its share, or the service all it may
  // for its peers, the socket is closed with "try again later" and its
  // client reconnects as after a drop.
  void read() {
    if (message_->makeRoom(kMessageRoom) != ByteBudget::Room::Yes) {
      message_->take();  // what arrived of the message goes, with its share
      return beginClose(kCloseTryLater, "The service is busy. Try again shortly.");
    }
    ws_.async_read_some(asio::buffer(message_->room(), message_->roomSize()),
                        beast::bind_front_handler(&WsSession::onReadPiece, shared_from_this()));
  }

  void onReadPiece(beast::error_code ec, std::size_t bytes) {
    if (ec) return leave();
    message_->filled(bytes);
    if (!ws_.is_message_done()) {
      if (bytes > 0) watchArrival(bytes);
      return read();
    }
    pace_.reset();
    arrival_.cancel();
    onRead();
  }

  // A message that stops arriving, or comes too slowly, is dropped with its
  // socket: its client reconnects and sends again what was not acknowledged.
  // Pings and pongs are no part of a message: they keep the socket, not it.
  void watchArrival(size_t bytes) {
    const auto now = ArrivalPace::Clock::now();
    if (!pace_) pace_.emplace(now);
    pace_->arrived(bytes, now);
    arrival_.expires_at(pace_->deadline());
    arrival_.async_wait([self = shared_from_this()](beast::error_code ec) {
      // A piece that arrived as the wait ended has moved the deadline on.
      if (!ec && self->arrival_.expiry() <= asio::steady_timer::clock_type::now())
        self->beginClose(kCloseStalled, "The message came too slowly.");
    });
  }

  void onRead() {
    std::string text = message_->take();
    if (!ws_.got_text()) return read();
    // The next frame is read once this one is handled: operations may wait
    // for a group commit on another thread, and a socket's frames keep their order.
    const WsSession* outer = std::exchange(handling, this);
    closeOnFault("handling a frame", [&] {
      hub_.handleFrame(eventId_, shared_from_this(), text, [self = shared_from_this()] {
        if (self->handlingHere()) return self->read();
        asio::post(self->ws_.get_executor(), [self] { self->read(); });
      });
    });
    handling = outer;
  }

  // What no handler foresaw (a bug, a failing disk) ends this socket, never
  // the service; the client reconnects as after any dropped socket.
  template <class Handle>
  void closeOnFault(const char* during, Handle&& handle) {
    try {
      handle();
    } catch (const std::exception& e) {
      logLine(std::string("WS fault ") + during + ": " + e.what());
      beginClose(kCloseServerFault, "Server fault");
    }
  }

  void writeNext() {
    ws_.text(true);
    ws_.async_write(asio::buffer(queue_.front()), beast::bind_front_handler(&WsSession::onWrite, shared_from_this()));
  }

  void onWrite(beast::error_code ec, std::size_t) {
    if (ec) return leave();
    queue_.pop();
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
    cutOff_.cancel();
    idle_.cancel();
    arrival_.cancel();
    if (!joined_) return;
    joined_ = false;
    hub_.disconnect(eventId_, shared_from_this());
  }

  // The socket whose frame this thread is handling, on its strand.
  static thread_local const WsSession* handling;

  websocket::stream<beast::basic_stream<tcp, asio::any_io_executor, Liveness>> ws_;
  std::unique_ptr<Connections::Slot> slot_;
  Hub& hub_;
  Auth& auth_;
  std::optional<HeldText> message_;  // the message being received, once the socket's account is known
  std::optional<ArrivalPace> pace_;  // of the message being received, once its first bytes arrived
  SendQueue queue_;
  std::atomic<int> posted_{0};  // sends and closes posted to the strand and not yet run
  asio::steady_timer cutOff_{ws_.get_executor()};
  asio::steady_timer idle_{ws_.get_executor()};
  asio::steady_timer arrival_{ws_.get_executor()};  // for the rest of a message
  std::string eventId_, token_;
  bool opened_ = false, joined_ = false, closeSent_ = false, pinging_ = false;
  std::atomic<bool> closing_ = false;  // read by needsSnapshot() from any thread
  int closeCode_ = 1000;
  std::string closeReason_;
};

thread_local const WsSession* WsSession::handling = nullptr;

class HttpSession : public Connection, public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket&& socket, std::unique_ptr<Connections::Slot> slot, Api& api, Hub& hub, Auth& auth)
      : stream_(std::move(socket)), slot_(std::move(slot)), api_(api), hub_(hub), auth_(auth) {}

  void start() {
    slot_->attach(shared_from_this());
    asio::dispatch(stream_.get_executor(), beast::bind_front_handler(&HttpSession::read, shared_from_this()));
  }

  // An answer being written is finished first; a request half read is dropped.
  void stop() override {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      self->stopping_ = true;
      if (!self->writing_) self->closeNow();
    });
  }
  void forget() override {}

 private:
  void read() {
    if (stopping_) return closeNow();
    body_.reset();
    bodyLate_ = false;
    parser_.emplace();
    parser_->header_limit(kMaxHeader);
    // The parser weighs a Content-Length against its limit while it reads the
    // header: until the route is known, that is the largest any route takes.
    parser_->body_limit(api_.largestBody());
    stream_.expires_after(kHeaderTimeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&HttpSession::onHeader, shared_from_this()));
  }

  // The route decides from the header whether the body is read at all, and how
  // much of it; the address's share of bodies being read and the budget of
  // bytes held for peers bound the rest, counted as the bytes arrive.
  void onHeader(beast::error_code ec, std::size_t) {
    if (ec) return onRead(ec, 0);
    started_ = std::chrono::steady_clock::now();
    const auto& head = parser_->get();
    const HttpRequest in = requestOf(head);
    const auto length = parser_->content_length();
    Api::BodyCheck check = api_.beforeBody(in, length ? std::optional<uint64_t>(*length) : std::nullopt);
    if (check.refusal) {
      logRequest(in.method, in.path, check.refusal->status, started_);
      return respond(std::move(*check.refusal), head.version(), false, false);
    }
    parser_->body_limit(check.limit);
    body_.emplace(*slot_, std::move(check.file), length ? *length : check.limit);
    pace_.emplace(started_);
    bodyDeadline_ = started_ + kBodyTimeout;
    stream_.expires_never();  // the body's own deadline rules from here
    readBody();
  }

  // The body must come whole within its time, and keep coming: a body that
  // stops, or trickles in below the floor, is cut off with its connection.
  void readBody() {
    if (parser_->is_done()) return onRead({}, 0);
    auto& piece = parser_->get().body();
    piece.data = body_->room();
    piece.size = body_->roomSize();
    readDeadline_.expires_at(std::min(pace_->deadline(), bodyDeadline_));
    readDeadline_.async_wait([self = shared_from_this()](beast::error_code ec) {
      // A piece that arrived as the wait ended has moved the deadline on.
      if (ec || !self->body_ || self->readDeadline_.expiry() > asio::steady_timer::clock_type::now()) return;
      self->bodyLate_ = true;
      beast::error_code ignored;
      self->stream_.socket().cancel(ignored);
    });
    http::async_read_some(stream_, buffer_, *parser_,
                          beast::bind_front_handler(&HttpSession::onBodyPiece, shared_from_this()));
  }

  // The parser asks for a buffer once bytes arrived that found no room: room
  // is made then, never for a body only announced.
  void onBodyPiece(beast::error_code ec, std::size_t) {
    const bool waiting = ec == http::error::need_buffer;
    if (waiting) ec = {};
    if (bodyLate_) return refuseBody(&Api::tooSlow);
    if (ec) return onRead(ec, 0);
    const size_t arrived = body_->roomSize() - parser_->get().body().size;
    pace_->arrived(arrived, std::chrono::steady_clock::now());
    auto room = body_->filled(arrived);
    if (room == IncomingBody::Room::Yes && waiting) room = body_->makeRoom();
    if (room == IncomingBody::Room::OwnerFull) return refuseBody(&Api::busy);
    if (room == IncomingBody::Room::Full) return refuseBody(&Api::unavailable);
    readBody();
  }

  // The answer goes out at once; the rest of the body is read and dropped.
  void refuseBody(HttpResponse (Api::*refusal)(const HttpRequest&) const) {
    readDeadline_.cancel();
    body_.reset();
    const auto& head = parser_->get();
    const HttpRequest in = requestOf(head);
    HttpResponse out = (api_.*refusal)(in);
    logRequest(in.method, in.path, out.status, started_);
    respond(std::move(out), head.version(), false, false);
  }

  void onRead(beast::error_code ec, std::size_t) {
    readDeadline_.cancel();
    if (stopping_) return closeNow();
    if (ec) body_.reset();
    if (ec == http::error::end_of_stream || ec == beast::error::timeout) return shutdown();
    if (ec == http::error::body_limit) {
      // The header is complete: the refusal names the limit and carries CORS.
      const auto& head = parser_->get();
      return respond(api_.tooLarge(requestOf(head)), head.version(), false, false);
    }
    if (ec == http::error::header_limit) return replyPlain(431, R"({"error":"The request is too large."})");
    if (ec) return replyPlain(400, R"({"error":"Bad request."})", true);
    started_ = std::chrono::steady_clock::now();
    const auto& req = parser_->get();
    const std::string target(req.target());
    const auto q = target.find('?');
    const std::string path = target.substr(0, q);

    if (websocket::is_upgrade(req)) {
      const std::string eventId = socketEventId(path);
      const auto origin = req.find(http::field::origin);
      if (eventId.empty()) return replyPlain(404, R"({"error":"Not found."})");
      if (origin != req.end() && !api_.originAllowed(std::string(origin->value()), localAddr()))
        return replyPlain(403, R"({"error":"Origin not allowed."})");
      logRequest("WS", "/api/events/…/ws", 101, started_);
      const std::string token = queryParam(q == std::string::npos ? "" : target.substr(q + 1), "token");
      stream_.expires_never();
      body_.reset();  // a body sent with the upgrade is dropped, with its shares
      std::make_shared<WsSession>(stream_.release_socket(), std::move(slot_), hub_, auth_)->start(req, eventId, token);
      return;
    }

    HttpRequest in = requestOf(req);
    body_->into(in);

    HttpResponse out = api_.handle(in);
    body_.reset();
    out = countAnswer(std::move(out), in);
    logRequest(in.method, in.path, out.status, started_);
    respond(std::move(out), req.version(), req.keep_alive(), in.method == "HEAD");
  }

  std::string localAddr() {
    beast::error_code ec;
    auto at = stream_.socket().local_endpoint(ec);
    return ec ? "" : hostPort(at);
  }

  // A request as the routes see it, from its header; the body is the caller's.
  HttpRequest requestOf(const http::request<http::buffer_body>& req) {
    HttpRequest in;
    in.hasLength = req.has_content_length() || req.chunked();
    beast::error_code ec;
    auto remote = stream_.socket().remote_endpoint(ec);
    in.clientAddr = ec ? "" : remote.address().to_string();
    in.localAddr = localAddr();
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

  // A large answer counts toward its address's share of the budget until it
  // is written, and is refused as a body would be when there is no room. Only
  // reads answer this much: a refusal never hides a change that was made.
  HttpResponse countAnswer(HttpResponse out, const HttpRequest& in) {
    if (in.method == "HEAD" || out.body.size() <= kUncountedAnswer) return out;
    answerShare_.emplace(slot_->heldBytes(), bodiesFrom(slot_->address()));
    const auto room = answerShare_->grow(out.body.size());
    if (room == ByteBudget::Room::Yes) return out;
    answerShare_.reset();
    return room == ByteBudget::Room::OwnerFull ? api_.busy(in) : api_.unavailable(in);
  }

  void respond(HttpResponse out, unsigned version, bool keepAlive, bool head) {
    if (out.bodyFile) return respondFromFile(out, version, keepAlive, head);
    auto res = answerOf<http::string_body>(out, version, keepAlive);
    if (!head) res->body() = std::move(out.body);
    res->prepare_payload();
    if (head) res->content_length(out.body.size());
    write(res);
  }

  // The file is read as the peer takes the answer, a small piece at a time.
  void respondFromFile(const HttpResponse& out, unsigned version, bool keepAlive, bool head) {
    beast::file file;
    file.native_handle(out.bodyFile->release());
    http::file_body::value_type body;
    beast::error_code ec;
    body.reset(std::move(file), ec);
    if (ec) return replyPlain(500, R"({"error":"Something went wrong on the server."})", true);
    if (head) {
      auto res = answerOf<http::empty_body>(out, version, keepAlive);
      res->content_length(body.size());
      return write(res);
    }
    auto res = answerOf<http::file_body>(out, version, keepAlive);
    res->body() = std::move(body);
    res->prepare_payload();
    write(res);
  }

  template <class Body>
  std::shared_ptr<http::response<Body>> answerOf(const HttpResponse& out, unsigned version, bool keepAlive) {
    auto res = std::make_shared<http::response<Body>>(static_cast<http::status>(out.status), version);
    res->set(http::field::server, "quorvel-server");
    if (!out.contentType.empty()) res->set(http::field::content_type, out.contentType);
    for (const auto& [k, v] : out.headers) res->set(k, v);
    res->keep_alive(keepAlive);
    return res;
  }

  void replyPlain(int status, const char* body, bool close = false) {
    auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
    res->set(http::field::content_type, "application/json; charset=utf-8");
    res->body() = body;
    res->keep_alive(!close && status < 413);
    res->prepare_payload();
    write(res);
  }

  // The take rate, not a time-out, decides when an answer is cut.
  template <class Body>
  void write(const std::shared_ptr<http::response<Body>>& res) {
    writing_ = true;
    stream_.expires_never();
    takeRate_.emplace(std::chrono::steady_clock::now(), taken());
    watchTaking();
    writeSome(res, std::make_shared<http::response_serializer<Body>>(*res));
  }

  // A piece goes out as soon as the peer's kernel makes room for it.
  template <class Body>
  void writeSome(const std::shared_ptr<http::response<Body>>& res,
                 const std::shared_ptr<http::response_serializer<Body>>& writer) {
    http::async_write_some(stream_, *writer,
                           [self = shared_from_this(), res, writer](beast::error_code ec, std::size_t bytes) {
                             self->handed_ += bytes;
                             if (!ec && !writer->is_done()) return self->writeSome(res, writer);
                             self->onWritten(ec, res->keep_alive());
                           });
  }

  void onWritten(beast::error_code ec, bool keepAlive) {
    writing_ = false;
    answerShare_.reset();
    if (stopping_) return closeNow();
    if (ec) return shutdown();
    if (!keepAlive) shutdown();  // the peer sees the end as soon as it took the answer
    whenTaken(keepAlive ? Then::read : Then::drain);
  }

  enum class Then { nothing, read, drain };

  // What follows an answer (the next request with its time-out, or the drain)
  // waits until the peer took the answer or sends again (what it sent may
  // already wait in the buffer): a connection closed earlier would leave the
  // kernel holding the rest for a peer that may never take it, out of the
  // take rate's reach.
  void whenTaken(Then then) {
    then_ = then;
    if (unsent() == 0 || buffer_.size() > 0) return goOn();
    stream_.socket().async_wait(tcp::socket::wait_read,
                                [self = shared_from_this()](beast::error_code) { self->goOn(); });
  }

  void goOn() {
    const Then then = std::exchange(then_, Then::nothing);
    if (then == Then::nothing || !stream_.socket().is_open()) return;
    beast::error_code ec;
    stream_.socket().cancel(ec);  // the wait for the peer, when it took the answer first
    if (unsent() == 0) takeCheck_.cancel();
    then == Then::read ? read() : closeAfterAnswer();
  }

  // Runs from an answer's start until its peer took all of it, past the end
  // of the write: the kernel takes a large part of an answer whether or not
  // its peer reads.
  void watchTaking() {
    takeCheck_.expires_after(kLivenessCheckEvery);
    takeCheck_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->checkTaking();
    });
  }

  void checkTaking() {
    if (!stream_.socket().is_open()) return;
    if (!writing_ && unsent() == 0) return goOn();
    if (takeRate_->tooSlow(std::chrono::steady_clock::now(), taken())) return cutOffUntaken(stream_);
    watchTaking();
  }

  size_t unsent() { return unsentBytes(stream_.socket().native_handle()); }
  // What the peer took of all the kernel took from us on this connection.
  int64_t taken() { return static_cast<int64_t>(handed_) - static_cast<int64_t>(unsent()); }

  void shutdown() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  }

  void closeNow() {
    takeCheck_.cancel();
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  // A refused request may still be sending its body (an upload over the
  // limit). Closing with unread bytes resets the connection, and the peer
  // can lose the answer it has not read yet: read and drop the rest first,
  // for a bounded time. Waiting for the bytes holds no buffer, as thousands
  // of trickling bodies cut off at once are refused together.
  void closeAfterAnswer() {
    readDeadline_.expires_after(kDrainTimeout);
    readDeadline_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->closeNow();
    });
    beast::error_code ec;
    stream_.socket().non_blocking(true, ec);
    discardRest();
  }

  void discardRest() {
    stream_.socket().async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      char dropped[16 * 1024];
      const std::size_t n = self->stream_.socket().receive(asio::buffer(dropped), 0, ec);
      if (ec == asio::error::would_block || (!ec && n > 0)) return self->discardRest();
      self->readDeadline_.cancel();
    });
  }

  beast::tcp_stream stream_;
  std::unique_ptr<Connections::Slot> slot_;                  // handed to the socket session on upgrade
  std::optional<IncomingBody> body_;                         // the request's body as it arrives; holds on to slot_
  std::optional<ArrivalPace> pace_;                          // of the body
  asio::steady_timer readDeadline_{stream_.get_executor()};  // of the body, then of what is dropped after a refusal
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::buffer_body>> parser_;
  Api& api_;
  Hub& hub_;
  Auth& auth_;
  std::chrono::steady_clock::time_point started_, bodyDeadline_;
  bool writing_ = false, stopping_ = false, bodyLate_ = false;
  std::optional<ByteBudget::Share> answerShare_;  // a large answer's bytes, until written
  std::optional<TakeRate> takeRate_;              // of the last answer
  asio::steady_timer takeCheck_{stream_.get_executor()};
  uint64_t handed_ = 0;        // bytes the kernel took from us on this connection
  Then then_ = Then::nothing;  // what follows the last answer once its peer took it
};

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(asio::io_context& ioc, tcp::endpoint at, Connections& conns, Api& api, Hub& hub, Auth& auth)
      : ioc_(ioc),
        acceptor_(asio::make_strand(ioc)),
        backoff_(acceptor_.get_executor()),
        conns_(conns),
        api_(api),
        hub_(hub),
        auth_(auth) {
    acceptor_.open(at.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(at);
    acceptor_.listen(asio::socket_base::max_listen_connections);
  }
  unsigned short port() const { return acceptor_.local_endpoint().port(); }
  void accept() {
    acceptor_.async_accept(asio::make_strand(ioc_), beast::bind_front_handler(&Listener::onAccept, shared_from_this()));
  }
  void stop() {
    asio::post(acceptor_.get_executor(), [self = shared_from_this()] {
      beast::error_code ec;
      self->acceptor_.close(ec);
      self->backoff_.cancel();
    });
  }

 private:
  void onAccept(beast::error_code ec, tcp::socket socket) {
    if (!acceptor_.is_open()) return;
    if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory) {
      // Retrying at once would spin; a connection that closes meanwhile makes room.
      backoff_.expires_after(kAcceptBackoff);
      backoff_.async_wait([self = shared_from_this()](beast::error_code e) {
        if (!e) self->accept();
      });
      return;
    }
    if (!ec) admit(std::move(socket));
    accept();
  }

  // Over a cap the connection is closed unanswered: answering costs what the cap saves.
  void admit(tcp::socket socket) {
    beast::error_code ec;
    auto remote = socket.remote_endpoint(ec);
    if (ec) return;
    auto slot = conns_.admit(addressKey(remote.address().to_string()));  // a whole IPv6 /64 is one host's
    if (!slot) return;
    // Small frames (acks, then deltas) must not wait for the peer's delayed ACK.
    socket.set_option(tcp::no_delay(true), ec);
    std::make_shared<HttpSession>(std::move(socket), std::move(slot), api_, hub_, auth_)->start();
  }

  asio::io_context& ioc_;
  tcp::acceptor acceptor_;
  asio::steady_timer backoff_;
  Connections& conns_;
  Api& api_;
  Hub& hub_;
  Auth& auth_;
};

// Each connection holds a descriptor: the soft limit (often 1,024) is raised
// toward the hard one. Connections get what is left after the service's own
// files (database, uploads, mail, push), so that they never take the
// descriptors those need.
size_t connectionCap() {
  constexpr rlim_t kOwnDescriptors = 256;
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return kMaxConnections;
  const rlim_t wanted = std::min<rlim_t>(lim.rlim_max, kMaxConnections + kOwnDescriptors);
  if (lim.rlim_cur < wanted) {
    rlimit raised = lim;
    raised.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
  }
  const rlim_t own = std::min(kOwnDescriptors, lim.rlim_cur / 4);
  return static_cast<size_t>(std::min<rlim_t>(kMaxConnections, lim.rlim_cur - own));
}

}  // namespace

int runServer(const ListenConfig& config, Api& api, Auth& auth, Hub& hub,
              const std::function<void(unsigned short)>& onListening) {
  // Declared before the io_context: sessions its destruction frees still give their places back.
  Connections conns({connectionCap(), kMaxConnectionsPerAddress, kLargestUploadsPerAddress * api.largestBody()});
  asio::io_context ioc(config.threads);
  hub.setElsewhere([&ioc](std::function<void()> task) { asio::post(ioc, std::move(task)); });
  tcp::resolver resolver(ioc);
  auto endpoints = resolver.resolve(config.host, std::to_string(config.port));
  auto listener = std::make_shared<Listener>(ioc, endpoints.begin()->endpoint(), conns, api, hub, auth);
  listener->accept();
  onListening(listener->port());

  // The stop: no new connections; each open one finishes what is in flight
  // (a commit runs to its end on its thread) and closes, sockets with 1001;
  // after the grace period the rest are cut off.
  asio::steady_timer grace(ioc);
  asio::signal_set signals(ioc, SIGINT, SIGTERM);
  signals.async_wait([&](beast::error_code ec, int) {
    if (ec) return;
    listener->stop();
    grace.expires_after(kStopGrace);
    grace.async_wait([&](beast::error_code e) {
      if (!e) ioc.stop();
    });
    conns.stopAll([&] { asio::post(ioc, [&] { grace.cancel(); }); });
  });
  std::vector<std::thread> threads;
  for (int i = 1; i < config.threads; ++i) threads.emplace_back([&] { ioc.run(); });
  ioc.run();
  for (auto& t : threads) t.join();
  // The hub holds its sockets beyond the io_context: sockets cut off at the
  // end of the grace period leave it now, and so do the messages still
  // queued (a commit that outlasted the grace queued them for a drain that
  // never runs), so that the sockets die while the io_context still exists.
  conns.forgetAll();
  hub.dropQueued();
  hub.setElsewhere(nullptr);
  return 0;
}

}  // namespace qv
