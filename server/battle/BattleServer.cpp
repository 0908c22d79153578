/*
 * Carries a player from a socket event to a settled battle. MATCHING seats the session through the
 * ledger and either pairs it with a waiter of the same scene or queues it until a timer brings a
 * robot; later events find the room through the socket's state and run under the room's lock.
 * After an event the room's next deadline is armed, and the timer that finds the room reapable
 * removes it from the registry. A finished room hands its result to the worker thread, which
 * writes it without holding the room's lock and then reports back to the room.
 */
#include "server/battle/BattleServer.h"

#include "protocol/wire/BattleRecords.h"
#include "server/battle/BattleEvent.h"
#include "server/battle/BattleLedger.h"
#include "server/battle/BattleRoom.h"
#include "server/battle/TimerQueue.h"
#include "server/battle/WorkQueue.h"
#include "server/rules/Random.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

namespace pellumo::server {

using engine::net::ServerSocket;
using wire::ErrorCode;
using wire::Json;
using Clock = std::chrono::steady_clock;

namespace {

// A room with what its seats are connected through. `mutex` guards everything but the constant
// parts (the room's id and seats).
struct RoomBox final : BattleRoom::Host, std::enable_shared_from_this<RoomBox> {
  using FinishedFn = std::function<void(RoomBox&, const BattleEnd&)>;
  using ChargeFn = std::function<std::optional<int>(int userId, int cost)>;

  // The room receives this box as its host and calls back through it. `room` is declared last, so
  // the sockets, flags and callbacks it reaches exist before it is built and outlive it.
  RoomBox(std::string id, std::array<BattleSeat, 2> seats, std::array<int, 2> scenes, std::array<int, 2> fees,
          const GameConfig& config, const QuestionBank& bank, FinishedFn finished, ChargeFn charge)
      : scenes(scenes),
        fees(fees),
        onFinished(std::move(finished)),
        charge(std::move(charge)),
        room(std::move(id), std::move(seats), config.battle, config.ad_config, bank, *this) {}

  void Send(int seat, const char* event, Json payload) override {
    // A robot's seat has no socket, nor does one whose player left for good, so the event is
    // dropped. After a recoverable drop the old socket stays here and is still emitted to.
    const auto& socket = sockets[static_cast<std::size_t>(seat)];
    if (!socket) return;
    Json args = Json::array();
    args.push_back(std::move(payload));
    socket->Emit(event, std::move(args));
  }
  bool Present(int seat) override { return present[static_cast<std::size_t>(seat)]; }
  std::optional<int> ChargeLanterns(int seat, int cost) override { return charge(room.Seat(seat).user_id, cost); }
  void Finished(const BattleEnd& end) override { onFinished(*this, end); }

  std::mutex mutex;
  std::array<std::shared_ptr<ServerSocket>, 2> sockets;
  std::array<bool, 2> present{};
  const std::array<int, 2> scenes;
  const std::array<int, 2> fees;
  std::optional<Clock::time_point> scheduled;  // the earliest timer pending for this room
  // Set under the lock by the first timer that finds the room reapable, so a second pending timer
  // does not reap it again.
  bool reaped = false;
  FinishedFn onFinished;
  ChargeFn charge;
  BattleRoom room;
};

// Per socket, touched only by that socket's own callbacks (they never overlap).
struct SocketState {
  std::string secret;              // the session bound to this socket, "" when none
  std::weak_ptr<RoomBox> room;     // its room once known
  int seat = -1;
};

// These Socket.IO reasons mean the connection was lost rather than closed on purpose, so the
// client may come back with the same socket id.
bool Recoverable(const std::string& reason) {
  return reason == "transport close" || reason == "transport error" || reason == "ping timeout";
}

}  // namespace

class BattleServer::Impl {
 public:
  Impl(const GameConfig& config, Store& store, const QuestionBank& bank, Logger& log,
       std::function<std::int64_t()> clock)
      : config_(config), b_(config.battle), bank_(bank), log_(log), clock_(std::move(clock)),
        ledger_(config, store), io_(IoOptions(config.battle)) {
    // Registered before Start() opens the server, so the first connection already finds its
    // handler.
    io_.Of("/").OnConnection([this](const std::shared_ptr<ServerSocket>& s) { OnConnection(s); });
  }

  // Static because it runs in the constructor's initializer list, before the object is complete;
  // it reads nothing but the settings passed in.
  static engine::net::SocketIoServerOptions IoOptions(const BattleSettings& b) {
    engine::net::SocketIoServerOptions o;
    o.pingInterval = std::chrono::milliseconds(b.ping_interval_ms);
    o.pingTimeout = std::chrono::milliseconds(b.ping_timeout_ms);
    o.connectTimeout = std::chrono::seconds(10);
    o.maxPayload = static_cast<std::size_t>(b.max_payload_bytes);
    o.maxEventsPerSecond = b.max_events_per_second;
    o.recovery.enabled = b.recovery_seconds > 0;
    o.recovery.maxDisconnectionDuration = std::chrono::seconds(b.recovery_seconds);
    // A whole battle of the default length (its questions, results and the rest) fits.
    o.recovery.bufferedEvents = 24;
    o.threads = b.threads;
    return o;
  }

  void Start() {
    const std::int64_t now = clock_();
    // Sessions seated but not settled were seated by the rooms of an earlier run of the process
    // that runs the rooms; a process without rooms must not take them from the live battles of
    // that one. Every process gives back sessions that expired unused (a conditional update, so
    // several sweeping at once refund each once).
    const int seated = RunsRooms() ? ledger_.RefundSeated(now) : 0;
    const int expired = ledger_.RefundExpired(now);
    if (seated + expired > 0)
      log_.Info("battle sessions refunded", {{"unfinished", std::to_string(seated)}, {"expired", std::to_string(expired)}});
    // The sockets open after the refunds above. In the other order, a battle seated by this run
    // could be taken for an unfinished one of an earlier run and have its fees given back.
    if (RunsRooms()) io_.Start();
    timers_.Start();
    work_.Start();
    Sweep();
  }

  bool RunsRooms() const { return b_.url.empty(); }

  void Stop() {
    // Sockets, timers and worker are stopped before the registry is emptied, since their callbacks
    // use it. A second call finds empty maps.
    if (RunsRooms()) io_.Stop();
    timers_.Stop();
    work_.Stop();
    std::lock_guard lock(mutex_);
    sessions_.clear();
    sockets_.clear();
    waiting_.clear();
    rooms_.clear();
  }

  engine::net::SocketIoServer& io() { return io_; }
  std::size_t Connections() const { return io_.SessionCount(); }
  const BattleMetrics& metrics() const { return metrics_; }

  std::size_t LiveRooms() const {
    std::lock_guard lock(mutex_);
    // Finished rooms count too until Reap removes them.
    return rooms_.size();
  }
  std::size_t Waiting() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& [scene, queue] : waiting_) n += queue.size();
    return n;
  }

 private:
  // A session bound to a socket: waiting (room empty) or seated.
  struct Live {
    int user_id = 0;
    int scene = 0;
    std::string socket;  // id of the socket bound to it, "" when none
    std::shared_ptr<RoomBox> room;
    int seat = -1;
  };
  // What a player brings into a room. A robot is passed the same way, with an empty secret, no
  // socket and `present` false.
  struct Waiter {
    std::string secret;
    BattleSeat seat;
    int fee = 0;
    std::shared_ptr<ServerSocket> socket;
    bool present = true;
  };

  // --- sockets --------------------------------------------------------------------------------

  void OnConnection(const std::shared_ptr<ServerSocket>& s) {
    // Shared by the four handlers, so it lives as long as they do. It starts empty even for a
    // recovered socket, which is why Reattach has to fill it again.
    auto state = std::make_shared<SocketState>();
    ServerSocket* raw = s.get();  // handlers live in the socket; a shared pointer would keep it alive
    const auto on = [&](const char* name, BattleEvent::Kind kind) {
      s->On(name, [this, raw, state, kind](const Json& args, const ServerSocket::Ack&) { Handle(kind, *raw, *state, args); });
    };
    on(wire::kEventMatching, BattleEvent::Kind::MATCHING);
    on(wire::kEventReady, BattleEvent::Kind::READY);
    on(wire::kEventAnswer, BattleEvent::Kind::ANSWER);
    on(wire::kEventAbandon, BattleEvent::Kind::ABANDON);
    s->OnDisconnect([this, raw](const std::string& reason) { Detach(*raw, reason); });
    if (s->Recovered()) Reattach(*raw, *state);
  }

  void Refuse(ServerSocket& s, const BattleRefusal& why, bool disconnect = false) {
    // Sent before any disconnect, so that the client can learn why it was closed.
    s.Emit(wire::kEventBusinessError, Json::array({Json{{"code", static_cast<int>(why.code)}, {"err", why.err}}}));
    if (disconnect) s.Disconnect(true);
  }

  void Handle(BattleEvent::Kind kind, ServerSocket& s, SocketState& st, const Json& args) {
    BattleEvent ev;
    if (auto bad = BattleEvent::Read(kind, args, ev)) return Refuse(s, *bad);
    try {
      if (kind == BattleEvent::Kind::MATCHING) return OnMatching(s, st, ev);
      // A StoreError thrown below unwinds through the lock guards and ends as an INTERNAL reply;
      // the connection stays open and the client may try again.
      OnRoomEvent(s, st, ev);
    } catch (const StoreError& e) {
      log_.Error("battle storage failure", {{"error", e.what()}});
      Refuse(s, {ErrorCode::INTERNAL, "Something went wrong. Please try again."});
    }
  }

  void OnMatching(ServerSocket& s, SocketState& st, const BattleEvent& ev) {
    {
      std::lock_guard lock(mutex_);
      // One socket serves one session at a time; another id is refused until OnRoomEvent finds the
      // bound battle gone and clears the secret.
      if (!st.secret.empty() && st.secret != ev.session_id)
        return Refuse(s, {ErrorCode::SESSION_REBUILD, "This connection already has a battle session."});
      // The session's own player coming back on another connection: the seat follows it.
      if (sessions_.count(ev.session_id)) return RebindLocked(ev.session_id, s, st, true, true);
    }
    // Done without the registry lock, so a slow database does not hold up other players. Nothing
    // has been registered yet, so a refusal or an exception leaves no entry to undo.
    auto seated = ledger_.Seat(ev.session_id, clock_());
    if (!seated) return Refuse(s, {seated.failure().code, seated.failure().message}, true);
    const SeatedSession& me = seated.value();

    std::lock_guard lock(mutex_);
    // The entry starts without a room, which marks the session as waiting. sessions_ and sockets_
    // point at each other and have to change together.
    Live& live = sessions_[ev.session_id];
    live.user_id = me.user_id;
    live.scene = me.scene;
    live.socket = s.Id();
    sockets_[s.Id()] = ev.session_id;
    st.secret = ev.session_id;
    Waiter waiter{ev.session_id, {false, me.user_id, ev.session_id, RandomHexToken(24), me.name, me.avatar, me.dan, 0},
                  me.fee, s.shared_from_this(), true};
    auto& queue = waiting_[me.scene];
    // Two sessions of one player never meet.
    const auto partner = std::find_if(queue.begin(), queue.end(), [&](const Waiter& w) { return w.seat.user_id != me.user_id; });
    if (partner != queue.end()) {
      Waiter other = std::move(*partner);
      queue.erase(partner);
      StartRoomLocked(std::move(other), std::move(waiter), me.scene);
      return;
    }
    queue.push_back(std::move(waiter));
    // Copied because the timer runs after `ev` and `me` are gone. The timer is not cancelled when
    // a person is found; SeatRobot then finds no waiter and returns.
    const std::string secret = ev.session_id;
    const int scene = me.scene;
    timers_.At(Clock::now() + std::chrono::milliseconds(b_.match_wait_ms), [this, secret, scene] { SeatRobot(secret, scene); });
  }

  void OnRoomEvent(ServerSocket& s, SocketState& st, const BattleEvent& ev) {
    // Once the room is known, events reach it without the registry lock. The shared pointer also
    // keeps the room alive if it is reaped while this event is being handled.
    std::shared_ptr<RoomBox> box = st.room.lock();
    if (!box) {
      std::lock_guard lock(mutex_);
      if (!st.secret.empty()) {
        const auto it = sessions_.find(st.secret);
        if (it == sessions_.end()) {
          st.secret.clear();  // its battle is over and gone
        } else if (!it->second.room) {
          return Refuse(s, {ErrorCode::SESSION_REBUILD, "The battle has not started."});
        } else {
          // Filled in here on the first event after the start, because StartRoomLocked may run on
          // another socket's thread or the timer thread and must not touch this socket's state.
          st.room = box = it->second.room;
          st.seat = it->second.seat;
        }
      }
      // Also reached when the old secret was cleared just above, so a socket can go on with a new
      // battle whose room has started.
      if (st.secret.empty()) {
        // A socket that came back as a new session: the session id re-binds it to its seat.
        const auto it = sessions_.find(ev.session_id);
        if (it == sessions_.end() || !it->second.room)
          return Refuse(s, {ErrorCode::UNAUTHORIZED, "Unknown battle session."}, true);
        if (it->second.room->room.Id() != ev.room_id) return Refuse(s, {ErrorCode::SESSION_REBUILD, "This is not your room."});
        // An answer already names its question, so nothing is resent for it. READY and ABANDON get
        // the open question again, without "matchOver".
        RebindLocked(ev.session_id, s, st, ev.kind != BattleEvent::Kind::ANSWER, false);
        box = st.room.lock();
      }
    }
    const int seat = st.seat;
    bool robotAnswer = false;
    // Against a robot, the client also reports the robot's answers, under the robot's public id.
    // Such an id is accepted for ANSWER alone and when the other seat is a robot; the seat index
    // is 0 or 1, so `1 - seat` is the opponent.
    if (ev.session_id != st.secret) {
      const BattleSeat& other = box->room.Seat(1 - seat);
      if (ev.kind != BattleEvent::Kind::ANSWER || !other.robot || ev.session_id != other.public_id)
        return Refuse(s, {ErrorCode::UNAUTHORIZED, "This battle session is not yours."});
      robotAnswer = true;
    }
    // Catches messages that carry a valid session but the id of a different room.
    if (ev.room_id != box->room.Id()) return Refuse(s, {ErrorCode::SESSION_REBUILD, "This is not your room."});

    // Taken before the room's lock, so the measured latency includes the wait for it.
    const auto started = Clock::now();
    BattleVerdict verdict;
    {
      std::lock_guard lock(box->mutex);
      // Read under the lock, so events and timers reach the room in the order of their times; a
      // time taken earlier could be older than one the room has already handled.
      const auto now = Clock::now();
      switch (ev.kind) {
        case BattleEvent::Kind::READY: verdict = box->room.OnReady(seat, ev.current_topic_index, now); break;
        case BattleEvent::Kind::ANSWER:
          verdict = robotAnswer ? box->room.OnClientRobotAnswer(ev.question_id)
                                : box->room.OnAnswer(seat, ev.question_id, ev.choice_type, ev.choice_value, now);
          break;
        case BattleEvent::Kind::ABANDON: verdict = box->room.OnAbandon(seat, now); break;
        // Handle sends MATCHING elsewhere; the case just completes the switch.
        case BattleEvent::Kind::MATCHING: break;
      }
      Schedule(*box);
    }
    if (verdict) return Refuse(s, *verdict);
    if (ev.kind == BattleEvent::Kind::ANSWER && !robotAnswer)
      metrics_.AnswerLatency(std::chrono::duration<double>(Clock::now() - started).count());
  }

  // Binds `s` to the live session `secret` (registry lock held). With `resend` the seat gets
  // what it needs to go on: "matchOver" (with `withMatch`) and the open question.
  void RebindLocked(const std::string& secret, ServerSocket& s, SocketState& st, bool resend, bool withMatch) {
    // The entry must exist, or this would create an empty one; the callers look it up under the
    // same lock.
    Live& live = sessions_[secret];
    // With the old socket's entry gone, its later Detach finds nothing and returns, so it cannot
    // mark the seat absent after the new socket has taken it.
    if (!live.socket.empty() && live.socket != s.Id()) sockets_.erase(live.socket);
    live.socket = s.Id();
    sockets_[s.Id()] = secret;
    st.secret = secret;
    auto shared = s.shared_from_this();
    if (live.room) {
      st.room = live.room;
      st.seat = live.seat;
      RoomBox& box = *live.room;
      std::lock_guard lock(box.mutex);
      box.sockets[static_cast<std::size_t>(live.seat)] = std::move(shared);
      box.present[static_cast<std::size_t>(live.seat)] = true;
      if (resend) box.room.Resend(live.seat, withMatch);
      return;
    }
    // Still waiting: the queue entry takes the new socket, and StartRoomLocked passes it to the
    // room later. There is nothing to resend yet, so `resend` has no effect here.
    for (auto& w : waiting_[live.scene]) {
      if (w.secret != secret) continue;
      w.socket = std::move(shared);
      w.present = true;
    }
  }

  void Detach(ServerSocket& s, const std::string& reason) {
    if (reason == "event rate exceeded") metrics_.LimitClose();
    // With recovery_seconds at 0, every disconnect is final, whatever its reason.
    const bool recoverable = b_.recovery_seconds > 0 && Recoverable(reason);
    std::string unseat;
    {
      std::lock_guard lock(mutex_);
      const auto bound = sockets_.find(s.Id());
      if (bound == sockets_.end()) return;
      // A copy, because the map entry it comes from may be erased below while the secret is still
      // needed.
      const std::string secret = bound->second;
      const auto it = sessions_.find(secret);
      if (it == sessions_.end()) {
        sockets_.erase(bound);
        return;
      }
      Live& live = it->second;
      if (live.room) {
        RoomBox& box = *live.room;
        std::lock_guard roomLock(box.mutex);
        const auto seat = static_cast<std::size_t>(live.seat);
        // The seat may already belong to a newer socket, which must not be marked absent by the
        // old one's end. The room is not told directly; it can ask through Present.
        if (box.sockets[seat].get() == &s) {
          box.present[seat] = false;
          if (!recoverable) box.sockets[seat].reset();
        }
      } else {
        auto& queue = waiting_[live.scene];
        const auto w = std::find_if(queue.begin(), queue.end(), [&](const Waiter& x) { return x.secret == secret; });
        if (w != queue.end()) {
          if (recoverable) {
            // Keeps its place in the queue. If it does not return in time, it can still be paired
            // with a person or, when its wait ends, with a robot.
            w->present = false;
          } else {
            // Left before an opponent was found: the session may be used again until it expires.
            queue.erase(w);
            sessions_.erase(it);
            unseat = secret;
          }
        }
      }
      // After a recoverable drop the id stays in sockets_, since Reattach finds the session by it.
      // The session is looked up again because the branch above may have erased it.
      if (!recoverable) {
        sockets_.erase(s.Id());
        const auto again = sessions_.find(secret);
        if (again != sessions_.end() && again->second.socket == s.Id()) again->second.socket.clear();
      }
    }
    // The database is called after the registry lock is released. A failure can only be logged, as
    // the socket is gone.
    if (!unseat.empty()) {
      try {
        ledger_.Unseat(unseat, clock_());
      } catch (const StoreError& e) {
        log_.Error("battle storage failure", {{"error", e.what()}});
      }
    }
  }

  // A socket that came back with its earlier id (state recovery): its seat is attached again.
  void Reattach(ServerSocket& s, SocketState& st) {
    std::lock_guard lock(mutex_);
    const auto bound = sockets_.find(s.Id());
    if (bound == sockets_.end()) return;
    const auto it = sessions_.find(bound->second);
    if (it == sessions_.end()) return;
    // Nothing is resent, because Socket.IO's state recovery delivers the missed events itself. The
    // secret passed is a reference into sockets_; it stays valid because RebindLocked erases no
    // entry but that of a different socket id.
    RebindLocked(bound->second, s, st, false, false);
  }

  // --- matching -------------------------------------------------------------------------------

  BattleSeat Robot(const wire::Dan& opponent) const {
    const auto& levels = b_.robot_level_by_dan;
    // Tiers and levels count from 1. With levels {1, 1, 2, 3}, dan 3 gives level 2 and so
    // robots[1], while dan 9 is clamped to the last tier and gives level 3, robots[2].
    const std::size_t tier = static_cast<std::size_t>(std::clamp<int>(opponent.dan, 1, static_cast<int>(levels.size())));
    const int level = levels[tier - 1];
    const RobotProfile& profile = b_.robots[static_cast<std::size_t>(level - 1)];
    BattleSeat robot;
    robot.robot = true;
    robot.public_id = RandomHexToken(24);
    robot.name = profile.names[static_cast<std::size_t>(RandomInt(0, static_cast<int>(profile.names.size()) - 1))];
    robot.avatar = profile.avatar;
    robot.dan = profile.dan;
    robot.robot_level = level;
    return robot;
  }

  void SeatRobot(const std::string& secret, int scene) {
    std::lock_guard lock(mutex_);
    auto& queue = waiting_[scene];
    const auto w = std::find_if(queue.begin(), queue.end(), [&](const Waiter& x) { return x.secret == secret; });
    if (w == queue.end()) return;  // seated with a person meanwhile, or gone
    // Moved out before the erase, which destroys the element `w` points to.
    Waiter human = std::move(*w);
    queue.erase(w);
    Waiter robot{"", Robot(human.seat.dan), 0, nullptr, false};
    StartRoomLocked(std::move(human), std::move(robot), scene);
  }

  // Seats two players (registry lock held) and starts their room.
  void StartRoomLocked(Waiter first, Waiter second, int scene) {
    // `first` becomes seat 0 and `second` seat 1. Both come from one scene, but the fees are kept
    // per seat because a robot pays 0.
    auto box = std::make_shared<RoomBox>(
        RandomHexToken(8), std::array<BattleSeat, 2>{first.seat, second.seat}, std::array<int, 2>{scene, scene},
        std::array<int, 2>{first.fee, second.fee}, config_, bank_,
        [this](RoomBox& room, const BattleEnd& end) { Settle(room, end); },
        [this](int userId, int cost) { return ledger_.ChargeLanterns(userId, cost); });
    // Set without the room's lock, as no other thread can reach the box yet. It has to come before
    // Start, whose events would otherwise find no socket.
    box->sockets = {first.socket, second.socket};
    box->present = {first.present, second.present};
    rooms_[box->room.Id()] = box;
    for (int i = 0; i < 2; ++i) {
      const BattleSeat& seat = box->room.Seat(i);
      if (seat.robot) continue;
      Live& live = sessions_[seat.secret];
      live.room = box;
      live.seat = i;
    }
    std::lock_guard roomLock(box->mutex);
    box->room.Start(Clock::now());
    Schedule(*box);
  }

  // --- rooms ----------------------------------------------------------------------------------

  // Arms the room's timer for its next deadline (room lock held).
  void Schedule(RoomBox& box) {
    const auto deadline = box.room.Deadline();
    // An earlier timer is enough, because OnRoomTimer arms the next one. With a timer at 5 s and a
    // deadline at 8 s nothing is added; with one at 8 s and a deadline at 5 s a second is armed,
    // and the old one still fires later.
    if (!deadline || (box.scheduled && *box.scheduled <= *deadline)) return;
    box.scheduled = *deadline;
    // Held weakly, so a pending timer does not keep a reaped room alive.
    timers_.At(*deadline, [this, weak = std::weak_ptr<RoomBox>(box.shared_from_this())] { OnRoomTimer(weak); });
  }

  void OnRoomTimer(const std::weak_ptr<RoomBox>& weak) {
    const auto box = weak.lock();
    if (!box) return;
    bool reap = false;
    {
      std::lock_guard lock(box->mutex);
      const auto now = Clock::now();
      // A superseded timer may fire while a later one is still pending; that one's time is in the
      // future and is kept.
      if (box->scheduled && *box->scheduled <= now) box->scheduled.reset();
      box->room.OnTimer(now);
      if (box->room.Reapable(now) && !box->reaped) {
        box->reaped = true;
        reap = true;
      } else {
        Schedule(*box);
      }
    }
    // Called after the room's lock is released, because Reap takes the registry lock, which must
    // come first. `box` keeps the room alive while its entries are erased.
    if (reap) Reap(*box);
  }

  void Reap(RoomBox& box) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < 2; ++i) {
      const BattleSeat& seat = box.room.Seat(i);
      const auto it = sessions_.find(seat.secret);
      // The session is removed just if it still belongs to this very room. Its socket stays
      // connected and forgets the old secret on its next room event.
      if (seat.robot || it == sessions_.end() || it->second.room.get() != &box) continue;
      if (!it->second.socket.empty()) sockets_.erase(it->second.socket);
      sessions_.erase(it);
    }
    rooms_.erase(box.room.Id());
  }

  // The room has finished (its lock held): the result is applied on the worker thread.
  void Settle(RoomBox& box, const BattleEnd& end) {
    // Copied while the room's lock is held, so the worker needs no lock to read it. A robot's seat
    // stays empty and is not settled.
    std::array<std::optional<SettleSeat>, 2> seats;
    bool robotRoom = false;
    for (int i = 0; i < 2; ++i) {
      const BattleSeat& seat = box.room.Seat(i);
      if (seat.robot) {
        robotRoom = true;
        continue;
      }
      SettleSeat s;
      s.secret = seat.secret;
      s.user_id = seat.user_id;
      s.scene = box.scenes[static_cast<std::size_t>(i)];
      s.fee = box.fees[static_cast<std::size_t>(i)];
      s.scores = end.scores[static_cast<std::size_t>(i)];
      // A negative winner is a draw. With winner 1, seat 0 gets LOSS and seat 1 gets WIN.
      s.outcome = end.winner < 0 ? BattleOutcome::DRAW : end.winner == i ? BattleOutcome::WIN : BattleOutcome::LOSS;
      s.leaver = end.leaver == i;
      seats[static_cast<std::size_t>(i)] = s;
    }
    // Leaving takes precedence over the score. The pointer is to a string literal, so the worker
    // can use it after this call returns.
    const char* outcome = end.leaver >= 0 ? "abandoned" : end.winner < 0 ? "draw" : "decided";
    const bool robotWon = end.winner >= 0 && box.room.Seat(end.winner).robot;
    // Must run on another thread: it locks the room's mutex, which the caller holds and which is
    // not recursive. The captured pointer keeps the room alive until the result is in.
    work_.Post([this, room = box.shared_from_this(), seats, robotRoom, outcome, robotWon] {
      std::array<std::optional<wire::BalanceInfo>, 2> results;
      try {
        results = ledger_.Settle(room->room.Id(), robotRoom, seats, clock_());
      } catch (const StoreError& e) {
        log_.Error("battle settlement failed", {{"room", room->room.Id()}, {"error", e.what()}});
      }
      metrics_.Battle(robotRoom, outcome, robotWon);
      std::lock_guard lock(room->mutex);
      // Called after a failed settlement as well, with empty results. Human seats without a result
      // are then told so; a robot's seat is skipped because it has no entry in `seats`.
      room->room.Settled(results, Clock::now());
      for (int i = 0; i < 2; ++i) {
        if (seats[static_cast<std::size_t>(i)] && !results[static_cast<std::size_t>(i)])
          room->Send(i, wire::kEventBusinessError,
                     Json{{"code", static_cast<int>(ErrorCode::INTERNAL)}, {"err", "The battle result could not be saved."}});
      }
      Schedule(*room);
    });
  }

  // Gives back the fees of sessions that expired unused, every second.
  void Sweep() {
    // Posted to the worker so that database time does not delay the room deadlines on the timer
    // thread. The next round is armed without waiting for this one or its outcome.
    work_.Post([this] {
      try {
        ledger_.RefundExpired(clock_());
      } catch (const StoreError& e) {
        log_.Error("battle storage failure", {{"error", e.what()}});
      }
    });
    timers_.At(Clock::now() + std::chrono::seconds(1), [this] { Sweep(); });
  }

  // The config, question bank and logger are held by reference and must outlive the server; b_
  // refers into the config.
  const GameConfig& config_;
  const BattleSettings& b_;
  const QuestionBank& bank_;
  Logger& log_;
  std::function<std::int64_t()> clock_;
  BattleLedger ledger_;
  BattleMetrics metrics_;
  TimerQueue timers_;
  WorkQueue work_;

  // Guards the four maps below. Mutable so that the const counters can lock it.
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Live> sessions_;          // by session id
  std::unordered_map<std::string, std::string> sockets_;    // socket id -> session id
  std::map<int, std::deque<Waiter>> waiting_;                // by scene, oldest first
  // By room id. sessions_ shares ownership of these rooms, so Reap has to drop both for a room to
  // go.
  std::unordered_map<std::string, std::shared_ptr<RoomBox>> rooms_;

  // Last: its threads call into everything above, so it stops (is destroyed) first.
  engine::net::SocketIoServer io_;
};

BattleServer::BattleServer(const GameConfig& config, Store& store, const QuestionBank& bank, Logger& log,
                           std::function<std::int64_t()> clock)
    : impl_(std::make_unique<Impl>(config, store, bank, log, std::move(clock))) {}

// Defined here, where Impl is complete, as the unique_ptr needs to destroy it.
BattleServer::~BattleServer() { Stop(); }

void BattleServer::Start() { impl_->Start(); }
void BattleServer::Stop() { impl_->Stop(); }
engine::net::SocketIoServer& BattleServer::io() { return impl_->io(); }
bool BattleServer::RunsRooms() const { return impl_->RunsRooms(); }
const BattleMetrics& BattleServer::metrics() const { return impl_->metrics(); }
std::size_t BattleServer::LiveRooms() const { return impl_->LiveRooms(); }
std::size_t BattleServer::Waiting() const { return impl_->Waiting(); }

std::string BattleServer::RenderMetrics() const {
  // The counts are read one after another under separate locks, so they may belong to slightly
  // different moments.
  return impl_->metrics().Render(impl_->Connections(), impl_->LiveRooms(), impl_->Waiting());
}

}  // namespace pellumo::server
