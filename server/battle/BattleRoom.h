// One battle between two seats (two people, or a person and a robot), refereed by the server:
// the ready steps, the questions, the answers and their points, the time-outs, the robot's
// answers, abandoning, and the result once it is settled.
//
// The room knows no sockets and no database: it speaks through its Host, and it is driven by
// events (from the seats' sockets) and by OnTimer at the moments Deadline() names. Every method
// is called under its owner's lock for this room, one at a time.
//
// A person's session id (the secret that binds a socket to a seat) is shown only to that person:
// the other seat sees a public id in its place, in "matchOver" and in every "answerResult".
#pragma once

#include "protocol/wire/BattleRecords.h"
#include "protocol/wire/ErrorCode.h"
#include "server/battle/BattleScoring.h"
#include "server/battle/RobotPlayer.h"
#include "server/rules/QuestionBank.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <unordered_set>

namespace pellumo::server {

struct BattleSeat {
  bool robot = false;
  int user_id = 0;        // a person's account (0 for a robot)
  std::string secret;     // a person's session id; empty for a robot
  std::string public_id;  // what the other seat sees as this seat's session id
  std::string name;
  std::string avatar;
  wire::Dan dan;
  int robot_level = 0;    // 1-based for a robot, 0 for a person
};

// A refused event: the payload of "businessError".
struct BattleRefusal {
  wire::ErrorCode code = wire::ErrorCode::SESSION_REBUILD;
  std::string err;
};
using BattleVerdict = std::optional<BattleRefusal>;  // nothing = accepted

// How a battle ended, as the room decided it.
struct BattleEnd {
  std::array<int, 2> scores{};
  int winner = -1;  // seat, or -1 for a draw
  int leaver = -1;  // the seat that abandoned, or -1
};

class BattleRoom {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;

  // Called while the owner holds this room's lock: an implementation must not call back into it.
  class Host {
   public:
    virtual ~Host() = default;
    // Sends one event to a person's seat (dropped when no socket is attached).
    virtual void Send(int seat, const char* event, wire::Json payload) = 0;
    // Whether a socket is attached to the person's seat now.
    virtual bool Present(int seat) = 0;
    // Takes `cost` lanterns from the seat's player: the count left, or nothing when too few.
    virtual std::optional<int> ChargeLanterns(int seat, int cost) = 0;
    // The battle is over: settle it, then call Settled.
    virtual void Finished(const BattleEnd& end) = 0;
  };

  BattleRoom(std::string id, std::array<BattleSeat, 2> seats, const BattleSettings& battle,
             const wire::AdBannerConfig& ad, const QuestionBank& bank, Host& host);

  const std::string& Id() const { return id_; }
  const BattleSeat& Seat(int seat) const { return seats_[static_cast<std::size_t>(seat)]; }

  // Seats the players: "matchOver" to each person, then the wait for "readyToGo" 0.
  void Start(Time now);

  BattleVerdict OnReady(int seat, int index, Time now);
  BattleVerdict OnAnswer(int seat, int questionId, int choiceType, int choiceValue, Time now);
  // The client's answer for its robot opponent: checked, and used for nothing.
  BattleVerdict OnClientRobotAnswer(int questionId) const;
  BattleVerdict OnAbandon(int seat, Time now);
  // Does whatever is due at `now` (robot answers, time-outs, ready waits).
  void OnTimer(Time now);
  // The settled results (nothing for a robot or a seat that was not settled): "battleResult".
  void Settled(const std::array<std::optional<wire::BalanceInfo>, 2>& results, Time now);
  // A person's socket came back without its missed events: what it needs to go on.
  void Resend(int seat, bool withMatch);

  // The next moment OnTimer has work; nothing while the result is being settled.
  std::optional<Time> Deadline() const;
  // Finished, and lingered long enough for a returning socket.
  bool Reapable(Time now) const;
  bool Finished() const { return phase_ == Phase::FINISHED; }

 private:
  enum class Phase { READY, QUESTION, SETTLING, FINISHED };

  const std::string& IdFor(int seat, int viewer) const;
  void SendMatch(int viewer);
  void SendQuestion(int viewer);
  bool AllReady() const;
  void Advance(Time now);
  void NextQuestion(Time now);
  void Record(int seat, int value, Time now);
  void Close(Time now);
  void Finish(int leaver);
  int DifficultyFor(int index) const;
  std::chrono::milliseconds Ms(long long ms) const { return std::chrono::milliseconds(ms); }

  const std::string id_;
  const std::array<BattleSeat, 2> seats_;
  const BattleSettings& battle_;
  const wire::AdBannerConfig& ad_;
  const QuestionBank& bank_;
  Host& host_;
  BattleScoring scoring_;

  Phase phase_ = Phase::READY;
  int index_ = 0;     // the question being answered, or the last one closed
  Time deadline_{};   // READY: go on anyway; QUESTION: time the question out; FINISHED: reap
  Time openAt_{};     // the moment the answers of the current question open
  std::optional<Time> robotAt_;
  int robotChoice_ = -1;
  std::array<bool, 2> ready_{};
  std::array<bool, 2> answered_{};
  std::array<int, 2> total_{};
  wire::QuizTopic topic_;
  std::unordered_set<int> asked_;
  std::array<std::optional<wire::BalanceInfo>, 2> results_;
};

}  // namespace pellumo::server
