/*
 * Runs one battle as a state machine: READY and QUESTION alternate until the last question, then
 * SETTLING waits for the host and FINISHED lingers until the room is reaped. Events and timer
 * calls meet in the same few steps: every answer, whether from a person, the robot or a time-out,
 * goes through Record, and the second one closes the question. Advance then either draws the next
 * question or finishes. `index_` and `phase_` decide which events are accepted, so late or
 * repeated ones are refused.
 */
#include "server/battle/BattleRoom.h"

#include "server/rules/Random.h"

#include <algorithm>

namespace pellumo::server {

using wire::ErrorCode;

namespace {

BattleRefusal Refuse(ErrorCode code, std::string err) { return BattleRefusal{code, std::move(err)}; }

}  // namespace

BattleRoom::BattleRoom(std::string id, std::array<BattleSeat, 2> seats, const BattleSettings& battle,
                       const wire::AdBannerConfig& ad, const QuestionBank& bank, Host& host)
    : id_(std::move(id)),
      seats_(std::move(seats)),
      battle_(battle),
      ad_(ad),
      bank_(bank),
      host_(host),
      scoring_(battle, ad) {}

// Everything sent to a viewer must take seat ids from here, or one player's secret would reach the
// other.
const std::string& BattleRoom::IdFor(int seat, int viewer) const {
  const BattleSeat& s = Seat(seat);
  return seat == viewer ? s.secret : s.public_id;
}

void BattleRoom::SendMatch(int viewer) {
  wire::MatchOver match;
  match.room_id = id_;
  for (int s = 0; s < 2; ++s) {
    const BattleSeat& seat = Seat(s);
    match.room_info.push_back({IdFor(s, viewer), seat.name, seat.dan, seat.avatar, seat.robot_level});
  }
  host_.Send(viewer, wire::kEventMatchOver, wire::ToJson(match));
}

void BattleRoom::SendQuestion(int viewer) {
  host_.Send(viewer, wire::kEventQuestion, wire::ToJson(wire::TopicInfo{index_, topic_}));
}

void BattleRoom::Start(Time now) {
  phase_ = Phase::READY;
  // Index 0 stands for "before the first question", so the first readyToGo has to carry 0.
  index_ = 0;
  for (int s = 0; s < 2; ++s) ready_[static_cast<std::size_t>(s)] = Seat(s).robot;
  deadline_ = now + Ms(battle_.first_ready_wait_ms);
  for (int s = 0; s < 2; ++s)
    if (!Seat(s).robot) SendMatch(s);
}

bool BattleRoom::AllReady() const {
  for (int s = 0; s < 2; ++s) {
    const auto i = static_cast<std::size_t>(s);
    // A person without a socket is not waited for; the time-outs play for them.
    if (!ready_[i] && !Seat(s).robot && host_.Present(s)) return false;
  }
  return true;
}

BattleVerdict BattleRoom::OnReady(int seat, int index, Time now) {
  // The index is that of the question last closed: after question 3 both seats report 3, and a
  // late 2 is refused.
  if (phase_ != Phase::READY || index != index_)
    return Refuse(ErrorCode::SESSION_REBUILD, "readyToGo does not match the battle's step.");
  ready_[static_cast<std::size_t>(seat)] = true;
  if (AllReady()) Advance(now);
  return std::nullopt;
}

void BattleRoom::Advance(Time now) {
  // With a maximum of 10, closing question 10 leaves `index_` at 10 and ends the battle with no
  // leaver.
  if (index_ >= ad_.battle_max_question_num) return Finish(-1);
  NextQuestion(now);
}

int BattleRoom::DifficultyFor(int index) const {
  // From difficulty 1 on the first question to 5 on the last, in even steps.
  const int n = ad_.battle_max_question_num;
  // Also keeps the division below from dividing by zero.
  if (n <= 1) return 1;
  // Adding (n - 1) / 2 rounds to the nearest step. For n = 10, question 1 gives 1 + 4/9 = 1,
  // question 5 gives 1 + 20/9 = 3 and question 10 gives 1 + 40/9 = 5.
  return 1 + ((index - 1) * 4 + (n - 1) / 2) / (n - 1);
}

void BattleRoom::NextQuestion(Time now) {
  ++index_;
  const Question* q = bank_.Draw(DifficultyFor(index_), asked_, ThreadRng());
  if (!q) {
    // Every question has been asked in this battle: the bank starts over.
    asked_.clear();
    q = bank_.Draw(DifficultyFor(index_), asked_, ThreadRng());
  }
  // `topic_` stays in place after the question closes, until the next one replaces it;
  // OnClientRobotAnswer depends on that.
  topic_ = q ? QuestionBank::ToTopic(*q) : wire::QuizTopic{};
  if (q) asked_.insert(q->id);
  answered_ = {false, false};
  openAt_ = now + Ms(battle_.intro_ms);
  // With an intro of 3000 ms, 10 answer seconds of 1000 ms and a grace of 500 ms, answers open
  // 3000 ms from now and time out at 13500 ms.
  deadline_ = openAt_ + Ms(static_cast<long long>(ad_.battle_answer_second) * battle_.second_ms + battle_.answer_grace_ms);
  robotAt_.reset();
  for (int s = 0; s < 2; ++s) {
    if (!Seat(s).robot) continue;
    const RobotPlan plan = RobotPlayer::Plan(ad_, Seat(s).robot_level, topic_, ThreadRng());
    robotChoice_ = plan.choice;
    // Without a think time the robot has no moment of its own, and the deadline records -1 for it.
    if (plan.thinkSeconds) robotAt_ = openAt_ + Ms(static_cast<long long>(*plan.thinkSeconds) * battle_.second_ms);
  }
  phase_ = Phase::QUESTION;
  for (int s = 0; s < 2; ++s)
    if (!Seat(s).robot) SendQuestion(s);
}

// All checks come before the lantern charge, so a refused answer costs nothing. Even with the aid,
// the value sent must be one of the choices or -1.
BattleVerdict BattleRoom::OnAnswer(int seat, int questionId, int choiceType, int choiceValue, Time now) {
  const auto i = static_cast<std::size_t>(seat);
  if (phase_ != Phase::QUESTION || questionId != topic_.question_id)
    return Refuse(ErrorCode::SESSION_REBUILD, "This question is not open.");
  if (answered_[i]) return Refuse(ErrorCode::SESSION_REBUILD, "This question has been answered.");
  if (choiceType != 0 && choiceType != 1) return Refuse(ErrorCode::INVALID_FIELD, "Invalid field: choice_type.");
  const bool known = choiceValue == -1 || std::any_of(topic_.list.begin(), topic_.list.end(),
                                                      [&](const wire::QuizChoiceItem& c) { return c.value == choiceValue; });
  if (!known) return Refuse(ErrorCode::INVALID_FIELD, "Invalid field: choice_value.");
  if (choiceType == 1) {
    // The lantern aid buys the right answer, whatever value came with it.
    if (!host_.ChargeLanterns(seat, battle_.lantern_aid_cost))
      return Refuse(ErrorCode::NOT_ENOUGH_LANTERNS, "Not enough lanterns.");
    choiceValue = topic_.answer;
  }
  Record(seat, choiceValue, now);
  return std::nullopt;
}

BattleVerdict BattleRoom::OnClientRobotAnswer(int questionId) const {
  // READY is accepted too, because this event may arrive just after the question has closed.
  if ((phase_ != Phase::QUESTION && phase_ != Phase::READY) || questionId != topic_.question_id)
    return Refuse(ErrorCode::SESSION_REBUILD, "This question is not open.");
  return std::nullopt;
}

void BattleRoom::Record(int seat, int value, Time now) {
  const auto i = static_cast<std::size_t>(seat);
  answered_[i] = true;
  // -1 means no answer and earns nothing, even if a topic's answer were -1, as it could be in an
  // empty topic.
  const bool right = value == topic_.answer && value != -1;
  const int add = right ? scoring_.Points(index_, topic_.difficulty,
                                          scoring_.SecondsLeft(std::chrono::duration_cast<std::chrono::milliseconds>(now - openAt_)))
                        : 0;
  total_[i] += add;
  const bool end = answered_[0] && answered_[1];
  for (int viewer = 0; viewer < 2; ++viewer) {
    if (Seat(viewer).robot) continue;
    // The total already includes `add`, and the fourth value tells the client whether this answer
    // closed the question.
    const wire::GetResult result{IdFor(seat, viewer), total_[i], value, end ? 1 : 0, add};
    host_.Send(viewer, wire::kEventAnswerResult, wire::ToJson(result));
  }
  // Comes after the sends, as Close may go straight on to the next question and reset the answers.
  if (end) Close(now);
}

void BattleRoom::Close(Time now) {
  phase_ = Phase::READY;
  robotAt_.reset();
  for (int s = 0; s < 2; ++s) ready_[static_cast<std::size_t>(s)] = Seat(s).robot;
  deadline_ = now + Ms(battle_.ready_wait_ms);
  // Goes on at once when no person is attached; otherwise the battle waits for readyToGo or the
  // deadline.
  if (AllReady()) Advance(now);
}

BattleVerdict BattleRoom::OnAbandon(int seat, Time) {
  if (phase_ != Phase::READY && phase_ != Phase::QUESTION) return Refuse(ErrorCode::SESSION_REBUILD, "The battle is over.");
  Finish(seat);
  return std::nullopt;
}

void BattleRoom::OnTimer(Time now) {
  if (phase_ == Phase::QUESTION) {
    // The phase is tested on each pass because Record may close the question, and even open the
    // next one or finish the battle.
    for (int s = 0; s < 2 && phase_ == Phase::QUESTION; ++s) {
      if (Seat(s).robot && robotAt_ && now >= *robotAt_ && !answered_[static_cast<std::size_t>(s)]) {
        robotAt_.reset();
        Record(s, robotChoice_, now);
      }
    }
    // Whoever has not answered by the deadline answered -1; the last of them closes the question.
    for (int s = 0; s < 2 && phase_ == Phase::QUESTION && now >= deadline_; ++s)
      if (!answered_[static_cast<std::size_t>(s)]) Record(s, -1, now);
    return;
  }
  if (phase_ == Phase::READY && now >= deadline_) Advance(now);
}

void BattleRoom::Finish(int leaver) {
  // Set before the host is told, so that from here on events are refused and Deadline names no
  // moment until Settled is called.
  phase_ = Phase::SETTLING;
  robotAt_.reset();
  BattleEnd end;
  end.scores = total_;
  end.leaver = leaver;
  if (leaver >= 0) {
    // The one who leaves loses whatever the scores; equal totals without a leaver keep the winner
    // at -1, a draw.
    end.winner = 1 - leaver;
  } else if (total_[0] != total_[1]) {
    end.winner = total_[0] > total_[1] ? 0 : 1;
  }
  host_.Finished(end);
}

void BattleRoom::Settled(const std::array<std::optional<wire::BalanceInfo>, 2>& results, Time now) {
  // Kept so that Resend can repeat the result to a socket that returns during the linger time.
  results_ = results;
  phase_ = Phase::FINISHED;
  deadline_ = now + Ms(battle_.room_linger_ms);
  for (int s = 0; s < 2; ++s)
    if (results_[static_cast<std::size_t>(s)]) host_.Send(s, wire::kEventBattleResult, wire::ToJson(*results_[static_cast<std::size_t>(s)]));
}

void BattleRoom::Resend(int seat, bool withMatch) {
  if (withMatch) SendMatch(seat);
  const auto i = static_cast<std::size_t>(seat);
  // A seat that has already answered gets no question again; it waits for the other seat's answer.
  if (phase_ == Phase::QUESTION && !answered_[i]) SendQuestion(seat);
  if (phase_ == Phase::FINISHED && results_[i]) host_.Send(seat, wire::kEventBattleResult, wire::ToJson(*results_[i]));
}

std::optional<BattleRoom::Time> BattleRoom::Deadline() const {
  switch (phase_) {
    // The robot's moment counts only until it has played. OnTimer clears it then, as a past moment
    // left here would keep the timer due.
    case Phase::QUESTION: return robotAt_ ? std::min(*robotAt_, deadline_) : deadline_;
    case Phase::READY:
    case Phase::FINISHED: return deadline_;
    case Phase::SETTLING: return std::nullopt;
  }
  return std::nullopt;
}

bool BattleRoom::Reapable(Time now) const { return phase_ == Phase::FINISHED && now >= deadline_; }

}  // namespace pellumo::server
