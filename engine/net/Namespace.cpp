/*
 * Admits sockets to one namespace and routes events to them through shared session records.
 * Connect creates or revives a record; Deliver and Broadcast both end in SendLocked, which buffers
 * the frames for recovery and sends them if the socket is live. Detach either leaves the record
 * waiting for its client or passes it to Remove, and Sweep removes those that waited too long. The
 * namespace's mutex guards the maps, rooms and count, a record's mutex its ring and link; where
 * both are taken, the namespace's comes first.
 */
#include "engine/net/Namespace.h"

#include "engine/net/SocketPacket.h"
#include "engine/net/detail/Frames.h"
#include "engine/net/detail/SessionRecord.h"

#include <algorithm>
#include <atomic>

namespace engine::net {
namespace {

// Offsets only need to be unique within one server process.
std::string NextOffset() {
  static std::atomic<std::uint64_t> counter{1};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::uint64_t n = counter.fetch_add(1);
  std::string out;
  // Digits come out lowest first, hence the reverse below: 36 gives '0', then '1', and ends as
  // "10".
  do {
    out.push_back(kDigits[n % 36]);
    n /= 36;
  } while (n);
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

Namespace::Namespace(std::string name, RecoveryOptions recovery)
    : name_(std::move(name)), recovery_(recovery) {}

Namespace::~Namespace() = default;

std::shared_ptr<ServerSocket> Namespace::Connect(const std::shared_ptr<detail::SessionLink>& link,
                                                 const Json& auth) {
  // The first refusal ends the CONNECT before a record exists, so a refused client leaves nothing
  // to clean up.
  for (const auto& m : middleware_) {
    if (auto refusal = m(auth)) {
      SocketPacket no;
      no.type = SocketPacketType::CONNECT_ERROR;
      no.nsp = name_;
      no.data = Json{{"message", *refusal}};
      link->Send(detail::EncodeFrames(std::move(no)));
      return nullptr;
    }
  }

  std::shared_ptr<detail::SessionRecord> record;
  detail::OutFrames missed;
  bool recovered = false;
  SocketPacket answer;
  answer.type = SocketPacketType::CONNECT;
  answer.nsp = name_;
  {
    std::lock_guard lock(mutex_);
    // Held from reading the ring to sending the replay, so no event slips in between.
    std::unique_lock<std::mutex> recordLock;
    if (recovery_.enabled && auth.is_object() && auth.contains("pid") && auth["pid"].is_string() &&
        auth.contains("offset") && auth["offset"].is_string()) {
      auto it = byPid_.find(auth["pid"].get<std::string>());
      // A pid whose record is still live is not taken over; that client gets a new session.
      if (it != byPid_.end() && !it->second->live) {
        recordLock = std::unique_lock(it->second->mutex);
        const auto& ring = it->second->ring;
        const std::string& offset = auth["offset"].get_ref<const std::string&>();
        // The client names the last event it saw. With offsets a, b, c in the ring and "a" sent, b
        // and c are replayed; an offset no longer in the ring leads to a new session below.
        std::size_t at = 0;
        while (at < ring.Size() && ring.At(at).offset != offset) ++at;
        if (at < ring.Size()) {
          record = it->second;
          recovered = true;
          for (++at; at < ring.Size(); ++at) missed.insert(missed.end(), ring.At(at).frames.begin(), ring.At(at).frames.end());
        } else {
          recordLock.unlock();
        }
      }
    }
    if (!record) {
      record = std::make_shared<detail::SessionRecord>();
      record->sid = detail::RandomId();
      if (recovery_.enabled) record->pid = detail::RandomId();
      bySid_[record->sid] = record;
      if (!record->pid.empty()) byPid_[record->pid] = record;
      recordLock = std::unique_lock(record->mutex);
    }
    record->live = true;
    record->link = link;
    ++connected_;
    Json data{{"sid", record->sid}};
    if (!record->pid.empty()) data["pid"] = record->pid;
    answer.data = std::move(data);
    // The answer goes out before the replay and before the connection handler runs, so the client
    // learns its sid ahead of the events.
    link->Send(detail::EncodeFrames(std::move(answer)));
    if (!missed.empty()) link->Send(std::move(missed));
  }
  // Both locks are released by now, because the connection handler may call Join or Emit, which
  // take them again.
  auto socket = std::make_shared<ServerSocket>(*this, record, link, auth, recovered);
  if (onConnection_) onConnection_(socket);
  return socket;
}

// The offset is drawn before the record is locked, so two threads may fill a ring out of numeric
// order. That does no harm: Connect looks an offset up by equality and replays by position.
void Namespace::Deliver(const std::shared_ptr<detail::SessionRecord>& record, std::string_view event,
                        Json args) {
  std::string offset;
  if (recovery_.enabled) {
    offset = NextOffset();
    args.push_back(offset);
  }
  detail::OutFrames frames = detail::EncodeFrames(MakeEventPacket(name_, event, std::move(args)));
  std::lock_guard lock(record->mutex);
  SendLocked(*record, offset, std::move(frames));
}

void Namespace::Emit(std::string_view event, Json args) { Broadcast(nullptr, event, std::move(args)); }

void Namespace::EmitToRoom(const std::string& room, std::string_view event, Json args) {
  std::set<std::string> sids;
  {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(room);
    if (it == rooms_.end()) return;
    // A copy, because Broadcast locks mutex_ itself; sockets removed in between are skipped by its
    // bySid_ lookup.
    sids = it->second;
  }
  Broadcast(&sids, event, std::move(args));
}

// Sends one event to the given sockets (all when `sids` is null). The frames are encoded once and
// shared; with recovery on they carry one offset and go into each socket's ring, live or not.
void Namespace::Broadcast(const std::set<std::string>* sids, std::string_view event, Json args) {
  std::string offset;
  if (recovery_.enabled) {
    offset = NextOffset();
    args.push_back(offset);
  }
  const detail::OutFrames frames = detail::EncodeFrames(MakeEventPacket(name_, event, std::move(args)));
  std::lock_guard lock(mutex_);
  auto send = [&](detail::SessionRecord& r) {
    std::lock_guard recordLock(r.mutex);
    SendLocked(r, offset, frames);
  };
  if (sids) {
    for (const auto& sid : *sids) {
      auto it = bySid_.find(sid);
      if (it != bySid_.end()) send(*it->second);
    }
  } else {
    for (auto& [sid, r] : bySid_) send(*r);
  }
}

// The record's mutex is held.
void Namespace::SendLocked(detail::SessionRecord& r, const std::string& offset, detail::OutFrames frames) {
  // A caller may still hold a record that Remove has finished with; nothing is buffered or sent
  // for it.
  if (r.removed) return;
  if (recovery_.enabled) r.ring.Push({offset, frames}, recovery_.bufferedEvents);
  if (!r.live) return;
  if (auto link = r.link.lock()) link->Send(std::move(frames));
}

void Namespace::Join(const std::shared_ptr<detail::SessionRecord>& record, const std::string& room) {
  std::lock_guard lock(mutex_);
  // A late Join would otherwise put a sid into rooms_ after Remove has already taken it out.
  if (record->removed) return;
  record->rooms.insert(room);
  rooms_[room].insert(record->sid);
}

void Namespace::Leave(const std::shared_ptr<detail::SessionRecord>& record, const std::string& room) {
  std::lock_guard lock(mutex_);
  record->rooms.erase(room);
  auto it = rooms_.find(room);
  if (it == rooms_.end()) return;
  it->second.erase(record->sid);
  if (it->second.empty()) rooms_.erase(it);
}

void Namespace::Detach(const std::shared_ptr<detail::SessionRecord>& record, bool recoverable) {
  std::lock_guard lock(mutex_);
  {
    std::lock_guard recordLock(record->mutex);
    // Tied to live so that a repeated call does not count the socket out twice.
    if (record->live) --connected_;
    record->live = false;
    record->link.reset();
    if (recovery_.enabled && recoverable && !record->removed) {
      record->detachedAt = std::chrono::steady_clock::now();
      // The record stays in bySid_ and in its rooms, so broadcasts keep filling its ring until the
      // client returns or Sweep drops it.
      return;
    }
  }
  // The record's lock ended with the block above; Remove takes that mutex again, and std::mutex is
  // not recursive.
  Remove(record);
}

// The namespace's mutex is held (not the record's).
void Namespace::Remove(const std::shared_ptr<detail::SessionRecord>& record) {
  {
    std::lock_guard recordLock(record->mutex);
    record->removed = true;
    record->ring.Clear();
  }
  for (const auto& room : record->rooms) {
    auto it = rooms_.find(room);
    if (it == rooms_.end()) continue;
    it->second.erase(record->sid);
    if (it->second.empty()) rooms_.erase(it);
  }
  record->rooms.clear();
  bySid_.erase(record->sid);
  if (!record->pid.empty()) byPid_.erase(record->pid);
}

void Namespace::Sweep() {
  if (!recovery_.enabled) return;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  // Collected first, because Remove erases from bySid_ and would invalidate the loop's iterator.
  std::vector<std::shared_ptr<detail::SessionRecord>> expired;
  for (const auto& [sid, r] : bySid_) {
    if (!r->live && now - r->detachedAt > recovery_.maxDisconnectionDuration) expired.push_back(r);
  }
  for (const auto& r : expired) Remove(r);
}

std::size_t Namespace::ConnectedCount() const {
  std::lock_guard lock(mutex_);
  return connected_;
}

// Unlike ConnectedCount, this includes dropped sockets that still wait for recovery.
std::size_t Namespace::RoomSize(const std::string& room) const {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(room);
  return it == rooms_.end() ? 0 : it->second.size();
}

}  // namespace engine::net
