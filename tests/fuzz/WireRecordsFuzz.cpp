// Every wire record's decoder over arbitrary JSON: a record either reads or throws WireError
// (nothing else escapes, nothing crashes), and a record that reads writes back to JSON that reads
// to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/wire/AccountRecords.h"
#include "protocol/wire/AdBannerConfig.h"
#include "protocol/wire/BattleRecords.h"
#include "protocol/wire/CashOutRecords.h"
#include "protocol/wire/DrawRecords.h"
#include "protocol/wire/ProofRecords.h"
#include "protocol/wire/QuizRecords.h"
#include "protocol/wire/RankRecords.h"
#include "protocol/wire/SendForm.h"
#include "protocol/wire/Shared.h"
#include "protocol/wire/ShopRecords.h"
#include "protocol/wire/SignRecords.h"
#include "protocol/wire/SlotRecords.h"
#include "protocol/wire/TeaserRecords.h"
#include "protocol/wire/WireRecord.h"

namespace {

using namespace pellumo::wire;

template <class T>
void Decode(const Json& j) {
  T record;
  try {
    record = FromJson<T>(j);
  } catch (const WireError&) {
    return;
  }
  const Json written = ToJson(record);
  T again = FromJson<T>(written);  // a WireError here escapes: what was written must read back
  if constexpr (std::equality_comparable<T>) {
    if (!(again == record)) std::abort();
  }
}

template <class... T>
void DecodeAll(const Json& j) {
  (Decode<T>(j), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Json j = Json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;
  // The answers, whole (the envelope with its data) and by their data alone.
  DecodeAll<Data, AppCommonConfig, CommonConfig, Register, Config, Login, UserStatusData, AdBannerConfig,
            AdBannerReward, Message, OfferWallReceiveData, ShopConfig, ShopBuyRevive, SignConfig, SignReward,
            StartGame, BalanceQuiz, NewReceiveQuizReward, UseLantern, SlotConfig, SlotSubmit, ReceiveSlotReward,
            TeaserReceiveReward, TeaserUseLantern, RankData, CashOutList, CashOut, BattleMatch, VersionData>(j);
  DecodeAll<ConfigData, LoginData, RegisterData, AdBannerConfigData, AdBannerGameConfig, AdBannerRewardData,
            MessageData, SignConfigData, SignRewardData, StartGameData, BalanceQuizData, NewReceiveQuizRewardData,
            UseLantern, SlotConfigData, SlotSubmitData, ReceiveSlotRewardData, TeaserReceiveRewardData,
            TeaserUseLanternData, CashOutListData, CashOutData, BattleMatchData, BattleScene, MatchOver>(j);
  DecodeAll<DollarWinData, DollarWinnerListData, DollarWinDetailData, BetDollarWinData, DollarWinContinueData,
            DollarWinWithDrawData, DollarWinItemData, DollarWinDetail, DrawProof, DrawStakeProof, SlotSpinProof,
            SlotSubmitProved, SlotSeedReveal, SlotConfigProved, DollarWinDetailProved, DollarWinItemProved,
            DollarWinProved>(j);
  // The requests, as the server reads them.
  DecodeAll<SendForm, AdBannerConfigForm, AdBannerRewardForm, AppReportForm, BalanceForm, BattleMatchForm,
            CashOutForm, CashOutListForm, CommonConfigForm, LoginForm, MessageForm, OfferWallReceiveForm,
            ReceiveQuizRewardForm, ReceiveSlotRewardForm, RegisterForm, ShopForm, SignRewardForm, SlotSubmitForm,
            TeaserPassForm, TeaserReceiveRewardForm, UseLanternForm, GetDollarWinDetailSendForm, BetDollarWinSendForm,
            DollarWinContinueSendForm, DollarWinWithDrawSendForm>(j);
  return 0;
}
