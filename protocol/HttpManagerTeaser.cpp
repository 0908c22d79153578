// The teaser commands: a solved level's payment, a skip and a tip, the last two paid in
// lanterns. The server decides every amount; the cache mirrors the balances it reports and the
// highest level reached, which the level list reads.

#include <algorithm>

#include "protocol/AnswerReader.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void HttpManager::RequestTeaserReceiveReward(int level_id, int is_double) {
  wire::TeaserReceiveRewardForm form;
  form.level_id = level_id;
  form.is_double = is_double;
  Post(CmdEnum::TEASER_RECEIVE_REWARD, std::move(form),
       [this, level_id](const std::string& a) { return OnTeaserReceiveReward(a, level_id); }, true);
}

bool HttpManager::OnTeaserReceiveReward(const std::string& answer, int level_id) {
  auto read = ReadAnswer<wire::TeaserReceiveRewardData>(answer, CmdEnum::TEASER_RECEIVE_REWARD);
  if (!read) return false;
  if (wire::ConfigData* config = ConfigData()) {
    config->coin = read->data.coin;
    config->teaser_level = std::max(config->teaser_level, level_id);
  }
  DispatchEvent(EventType::UPDATE_COIN, read->data.add_coin);
  return true;
}

void HttpManager::RequestTeaserPass(int level_id) {
  wire::TeaserPassForm form;
  form.level_id = level_id;
  Post(CmdEnum::TEASER_PASS, std::move(form), [this, level_id](const std::string& a) { return OnTeaserPass(a, level_id); },
       true);
}

bool HttpManager::OnTeaserPass(const std::string& answer, int level_id) {
  auto read = ReadAnswer<wire::TeaserUseLanternData>(answer, CmdEnum::TEASER_PASS);
  if (!read) return false;
  if (wire::ConfigData* config = ConfigData()) {
    config->prop = read->data.prop;
    config->teaser_level = std::max(config->teaser_level, level_id);
  }
  DispatchEvent(EventType::UPDATE_LANTERN);
  return true;
}

void HttpManager::RequestTeaserGetTip() {
  Post(CmdEnum::TEASER_GET_TIP, nullptr, Bind(&HttpManager::OnTeaserGetTip), true);
}

bool HttpManager::OnTeaserGetTip(const std::string& answer) {
  auto read = ReadAnswer<wire::TeaserUseLanternData>(answer, CmdEnum::TEASER_GET_TIP);
  if (!read) return false;
  if (wire::ConfigData* config = ConfigData()) config->prop = read->data.prop;
  DispatchEvent(EventType::UPDATE_LANTERN);
  return true;
}

}  // namespace pellumo
