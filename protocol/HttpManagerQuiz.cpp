// The quiz commands: start (pays energy, first question), verdict, reward claim (next question)
// and the lantern props. The server is authoritative; the cache mirrors what it reports.

#include "protocol/AnswerReader.h"
#include "protocol/HttpManager.h"

namespace pellumo {

// Each answer handler first updates the cached ConfigData and then dispatches its events, so
// listeners find the new figures in place. Energy, coins and lanterns are overwritten with what
// the answer reports, while the success and failure tallies are counted up locally. An unreadable
// answer returns false before any of this. When no ConfigData exists yet, only the cache update is
// skipped and the events still go out.
void HttpManager::RequestGameStart() { Post(CmdEnum::GAME_START, nullptr, Bind(&HttpManager::OnGameStart), true); }

bool HttpManager::OnGameStart(const std::string& answer) {
  auto read = ReadAnswer<wire::StartGame>(answer, CmdEnum::GAME_START);
  if (!read) return false;
  if (wire::ConfigData* config = ConfigData()) config->energy = read->data.energy;
  DispatchEvent(EventType::UPDATE_ENEYGY);
  DispatchEvent(EventType::START_GAME, read->data);
  return true;
}

void HttpManager::RequestBalanceQuiz(int question_id, int choice_value) {
  wire::BalanceForm form;
  form.question_id = question_id;
  form.choice_value = choice_value;
  Post(CmdEnum::BALANCE_QUIZ, std::move(form), Bind(&HttpManager::OnBalanceQuiz), false);
}

bool HttpManager::OnBalanceQuiz(const std::string& answer) {
  auto read = ReadAnswer<wire::BalanceQuiz>(answer, CmdEnum::BALANCE_QUIZ);
  if (!read) return false;
  if (wire::ConfigData* config = ConfigData()) {
    // Exactly one tally rises per verdict: 1 is a success and any other value, 0 included, a
    // failure. With 7 successes and 2 failures, a result_type of 0 gives 7 and 3.
    if (read->data.result_type == 1) {
      ++config->success_number;
    } else {
      ++config->failed_number;
    }
  }
  DispatchEvent(EventType::BALANCE_QUIZ, read->data);
  return true;
}

void HttpManager::RequestNewReceiveReward(int is_watch_ad) {
  wire::ReceiveQuizRewardForm form;
  form.is_watch_ad = is_watch_ad;
  Post(CmdEnum::NEW_RECEIVE_REWARD, std::move(form), Bind(&HttpManager::OnNewReceiveReward), false);
}

bool HttpManager::OnNewReceiveReward(const std::string& answer) {
  auto read = ReadAnswer<wire::NewReceiveQuizRewardData>(answer, CmdEnum::NEW_RECEIVE_REWARD);
  if (!read) return false;
  if (wire::ConfigData* config = ConfigData()) config->coin = read->data.coin;
  // The event carries the gain, the cache the total: with 900 cached, a coin of 1000 and an
  // add_coin of 100, the cache becomes 1000 and listeners receive 100.
  DispatchEvent(EventType::UPDATE_COIN, read->data.add_coin);
  DispatchEvent(EventType::RECEIVE_QUIZ_REWARD, read->data);
  return true;
}

void HttpManager::RequestUseLantern(int use_type, int question_id) {
  wire::UseLanternForm form;
  form.use_type = use_type;
  form.question_id = question_id;
  Post(CmdEnum::USE_LANTERN, std::move(form), Bind(&HttpManager::OnUseLantern), false);
}

bool HttpManager::OnUseLantern(const std::string& answer) {
  auto read = ReadAnswer<wire::UseLanternData>(answer, CmdEnum::USE_LANTERN);
  if (!read) return false;
  // The reported count replaces the cached one, so no lantern is subtracted here for the use. It
  // is written before both events.
  if (wire::ConfigData* config = ConfigData()) config->prop = read->data.prop;
  DispatchEvent(EventType::USE_LANTERN, read->data);
  DispatchEvent(EventType::UPDATE_LANTERN);
  return true;
}

}  // namespace pellumo
