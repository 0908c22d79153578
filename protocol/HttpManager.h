#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/EventDispatcher.h"
#include "core/bus/ServerReturn.h"
#include "engine/base/Signal.h"
#include "engine/routine/Routine.h"
#include "engine/services/HttpResponse.h"
#include "protocol/RewardTypes.h"
#include "protocol/SendData.h"
#include "protocol/wire/AccountRecords.h"
#include "protocol/wire/AdBannerConfig.h"
#include "protocol/wire/CashOutRecords.h"
#include "protocol/wire/CmdEnum.h"
#include "protocol/wire/DrawRecords.h"
#include "protocol/wire/QuizRecords.h"
#include "protocol/wire/RankRecords.h"
#include "protocol/wire/ShopRecords.h"
#include "protocol/wire/SignRecords.h"
#include "protocol/wire/SlotRecords.h"
#include "protocol/wire/TeaserRecords.h"


namespace pellumo {

struct AppSettings;

// The request pipeline and the cache of server data, and the dispatcher on which server answers
// and balance changes travel (it installs itself as core's HttpEvents() when made).
//
// Every command is one POST of a request record (JSON, enciphered by the host) to a base URL plus
// the command's path. Each command has a Request… operation that fills its record and sends it,
// and an On… handler that parses the answer, updates the cache and dispatches the events below,
// in the order listed. Handlers return false for an answer whose record cannot be read. After a
// handler, SERVER_RETURN (ServerReturn{cmd, true}) follows.
// Failures never throw: a network failure shows the network alert and dispatches SERVER_RETURN
// {cmd, false}; a non-200 status shows nothing and dispatches nothing; an answer code other
// than 0 shows the server's text in an alert and dispatches nothing; closing the alert of 9062 or
// 9001 (the token is then forgotten) dispatches NETWORK_ERROR on GamesManager, so the session is
// rebuilt. docs/protocol.md has the whole table.
//
// Events (payload in parentheses; "—" for none):
//   COMMON_CONFIG —, VERSION —, REGISTER —, CONFIG —, LOGIN (wire::LoginData),
//   USER_STATUS (wire::UserStatusData), AD_BANNER_CONFIG —, SIGN_CONFIG —,
//   UPDATE_COIN (int: coins just added; none after a purchase), UPDATE_LANTERN —, UPDATE_ENEYGY —,
//   AD_REWARD (RewardType), MESSAGE —, START_GAME (wire::StartGameData),
//   BALANCE_QUIZ (wire::BalanceQuizData), RECEIVE_QUIZ_REWARD (wire::NewReceiveQuizReward),
//   USE_LANTERN (wire::UseLantern), SLOT_CONFIG —, SLOT_SUBMIT (wire::SlotSubmit),
//   SIGN_REWARD (wire::SignRewardData), SHOP_CONFIG —, SHOP_BUY (wire::ShopBuyReviveData), RANK —,
//   CASH_OUT_LIST —, CASH_OUT (wire::CashOutData),
//   teaser answers: UPDATE_COIN (int) after a reward, UPDATE_LANTERN — after a skip or a tip,
//   BATTLE_MATCH (std::string: the battle session id), SERVER_RETURN (ServerReturn).
// Reward handlers also show RewardAnimationPanel with a RewardAnimationType payload.
//
// Main thread only. Listeners may send further requests from inside a dispatch.
class HttpManager : public EventDispatcher {
 public:
  static HttpManager& Instance();
  HttpManager();
  ~HttpManager() override;

  static constexpr int VERSION_CODE = 6;
  // Seconds between two version checks (COMMON_UPDATE).
  static constexpr std::int64_t VERSION_CHECK_INTERVAL = 86400;

  // Where the game talks to. Base URLs are scheme and host (and port), no path; an empty one
  // means the embedded server (SetEmbeddedServerUrl).
  struct Settings {
    std::string releaseHost;        // game API, production
    std::string testHost;           // game API, debug builds
    std::string releaseCommonHost;  // common-configuration API, production
    std::string testCommonHost;     // common-configuration API, debug builds
    std::string packageName = "com.pellumo.game";
    std::string cidName = "pellumo";  // the "cid" header
    // The store page the version notice opens; empty: the store's details page for packageName.
    std::string storePageUrl;
  };
  // Single instances, like the embedded server's URL below: ResetSingletons clears them.
  static Settings& settings();
  // The pipeline's settings from the client's settings file.
  static Settings SettingsFrom(const AppSettings& app);
  // The base URL of the server started inside the client, used for every empty base above.
  static void SetEmbeddedServerUrl(std::string url);
  // The base URL a command goes to, by the debug flag (Main::IsDebug) and its API.
  static std::string BaseUrl(bool isCommonConfig);
  static std::string StorePageUrl();

  // Work of other subsystems that some answers start.
  struct Hooks {
    // The offer wall's start with the user id as decimal text (every start-up, step 5).
    std::function<void(const std::string& uid)> initOfferWall;
    // The teaser's move to its next level, run when the alert of code 9101 is closed.
    std::function<void()> teaserNextLevelCallback;
  };
  static Hooks& hooks();

  // ---- Pipeline ----
  // Called with the whole answer text of a success; returns false when the answer's record
  // could not be read (logged), and then no SERVER_RETURN follows.
  using ResultHandler = std::function<bool(const std::string& answer)>;
  // Sends one command: shows the loading cover when `isShowLoading`, stamps and serialises
  // `data`, posts it to BaseUrl(isCommonConfig) + the command's path with the headers
  // "Authorization" (the stored token), "tk", "cid" and "platform", and handles the answer
  // frames later (see HttpManager.cpp for the order of the steps). `onResult` may be empty.
  // The routine is only made here; start it on Main (the Request… operations do). The record is
  // stamped when the routine starts.
  engine::Routine Send(CmdEnum type, SendData data, ResultHandler onResult, bool isShowLoading,
                       bool isCommonConfig);
  // "This answer will not come": fires for `cmd` after a send of it ended without success of
  // any kind (no answer, a status other than 200, an unreadable answer, an error code, or an
  // answer its handler could not read), once any alert for it is up. One signal per command, so
  // a screen waiting for its answer hears only its own command's (the quiz's AnswerWatch does).
  // It is no bus event: SERVER_RETURN keeps its rules.
  engine::Signal<>& SendFailed(CmdEnum cmd) { return sendFailed_[static_cast<size_t>(cmd)]; }
  // Sends of the Request… operations started and not completed yet (tests wait while this is
  // above 0).
  int InFlight() const;

  // ---- The server's day ----
  // The gift boxes, the ad limits and the sign-in day reset at the server's midnight, which the
  // player configuration announces (ConfigData.next_day_seconds). When it passes while the game
  // runs, the day's records are asked for again, once: CONFIG, AD_CONFIG and SIGN_CONFIG (the
  // cached sign-in week and slot configuration are dropped first), without the rest of the
  // start-up chain. A refresh that fails is tried again a minute later. The watch runs each
  // frame from the first player configuration on, and waits while the start-up chain runs,
  // which reads the same records itself.
  static constexpr std::int64_t DAY_REFRESH_RETRY_SECONDS = 60;
  // Fires when the records of a new server day have all arrived (after SIGN_CONFIG).
  engine::Signal<>& ServerDayChanged() { return serverDayChanged_; }
  // Asks for the day's records now (what the watch does at the server's midnight).
  void RequestDayRecords();

  // ---- Start-up chain (each answer sends the next command) ----
  void RequestCommonConfig();
  void RequestCommonUpdate();
  void RequestRegister();
  void RequestAppReport();
  void RequestConfig();
  void RequestLogin();
  void RequestUserStatus();
  void RequestAdBannerConfig();
  bool OnCommonConfig(const std::string& answer);
  bool OnVersion(const std::string& answer);
  bool OnRegister(const std::string& answer);
  bool OnConfig(const std::string& answer);
  bool OnLogin(const std::string& answer);
  bool OnUserStatus(const std::string& answer);
  bool OnAdBannerConfig(const std::string& answer);

  // ---- Shared rewards and mail ----
  // `type` is a RewardTypeSend text.
  void RequestAdBannerReward(std::string_view type);
  void RequestAdBannerReward(RewardTypeSend type) { RequestAdBannerReward(wire::DisplayText(type)); }
  // One id, or several joined by ",".
  void RequestOfferWallReceive(std::string_view transaction_id);
  void RequestMessage(int page, int onePageNum);
  // `rewardKey` is the reward_key the request was sent with.
  bool OnAdReward(const std::string& answer, const std::string& rewardKey);
  // `transactionIds` are the ids the request claimed; they leave the cached user status.
  bool OnOfferWalReceive(const std::string& answer, const std::string& transactionIds = {});
  bool OnMessage(const std::string& answer);

  // ---- Quiz ----
  void RequestGameStart();
  void RequestBalanceQuiz(int question_id, int choice_value);
  void RequestNewReceiveReward(int is_watch_ad);
  void RequestUseLantern(int use_type, int question_id);
  bool OnGameStart(const std::string& answer);
  bool OnBalanceQuiz(const std::string& answer);
  bool OnNewReceiveReward(const std::string& answer);
  bool OnUseLantern(const std::string& answer);

  // ---- Slot machine ----
  void RequestSlotConfig();
  // `type` 1 = a spin paid by an ad, 2 = the gift box's free spin; `index` the box 0 to 2.
  void RequestSlotSubmit(int type, int index);
  void RequestReceiveSlotReward(std::string_view rand_string, int is_double);
  bool OnSlotConfig(const std::string& answer);
  bool OnSlotSubmit(const std::string& answer);
  bool OnReceiveSlotReward(const std::string& answer);

  // ---- Teaser (loading cover shown; SERVER_RETURN tells the controller an answer arrived) ----
  // The reward of `level_id`, doubled after the ad when `is_double` is 1. The answer sets the
  // coin balance and raises the cached teaser_level to `level_id`.
  void RequestTeaserReceiveReward(int level_id, int is_double);
  // Skips `level_id` for lanterns; the answer sets the lanterns and raises teaser_level.
  void RequestTeaserPass(int level_id);
  // Buys the tip of the level on screen; the answer sets the lanterns.
  void RequestTeaserGetTip();
  bool OnTeaserReceiveReward(const std::string& answer, int level_id);
  bool OnTeaserPass(const std::string& answer, int level_id);
  bool OnTeaserGetTip(const std::string& answer);
  // ---- Dollar draw ----
  // Each answer goes to the handler given (the draw's controller), then SERVER_RETURN follows.
  // A stake's answer first sets the cached coin balance to its `coin` and dispatches UPDATE_COIN
  // (no argument). The list is sent without the loading cover, the others with it.
  template <class T>
  using DrawHandler = std::function<void(const T&)>;
  void RequestDollarWinList(DrawHandler<wire::DollarWin> onList);
  void RequestDollarWinnerList(DrawHandler<wire::DollarWinnerList> onList);
  void RequestDollarWinDetail(int tickets_id, int period, DrawHandler<wire::DollarWinDetail> onDetail);
  void RequestBetDollarWin(int tickets_id, int coin, DrawHandler<wire::DollarWinItemData> onTicket);
  void RequestDollarWinContinue(int tickets_id, DrawHandler<wire::DollarWinItemData> onTicket);
  // `facebook_id` is the player's social id in decimal; the package name is the pipeline's setting.
  void RequestDollarWinWithDraw(int win_id, std::string_view paypal_account, std::string_view facebook_id,
                                DrawHandler<wire::DollarWinWithDraw> onSubmitted);

  // ---- Sign-in, shop, leaderboard ----
  void RequestSignConfig();
  void RequestSignReward(int day, int ad_mutiple);
  void RequestShopConfig();
  void RequestBuyShopItem(std::string_view product_id);
  void RequestRank();
  bool OnSignConfig(const std::string& answer);
  // `day` is the day the request signed.
  bool OnSignReward(const std::string& answer, int day);
  bool OnShopConfig(const std::string& answer);
  bool OnBuyShopItem(const std::string& answer);
  bool OnRank(const std::string& answer);

  // ---- Withdrawals ----
  // Answered from the cache once the tiers are known (they are not asked for again in a run).
  void RequestCashOutList();
  // `account` is the payout e-mail address, `socialId` the linked social account in decimal,
  // `amount` and `cost` the tier's cash and cost.
  void RequestCashOut(std::string_view account, std::string_view socialId, int amount, int cost);
  bool OnCashOutList(const std::string& answer);
  bool OnCashOut(const std::string& answer);

  // ---- Battle ----
  // `scene` 0 = a free match, else a gold scene's scene_type (its fee is charged).
  void RequestBattleMatch(int scene);
  bool OnBattleMatch(const std::string& answer);

  // ---- Cached server data: null until its answer arrives, replaced by each new answer ----
  // Screens may change the cached player configuration when their own answers report values.
  wire::AppCommonConfig* AppCommonConfig() { return Ptr(appCommonConfig_); }
  wire::ConfigData* ConfigData() { return Ptr(configData_); }
  wire::UserStatusData* UserStatusData() { return Ptr(userStatusData_); }
  wire::AdBannerConfig* AdBannerConfig() { return Ptr(adBannerConfig_); }
  // The rules AD_CONFIG sends beside the advertising configuration (prop costs, the slot's
  // doubling); null until its answer arrives.
  wire::AdBannerGameConfig* AdBannerGameConfig() { return Ptr(adBannerGameConfig_); }
  std::vector<wire::MessageItem>* MessageItemList() { return Ptr(messageItemList_); }
  std::vector<wire::SignData>* SignConfigData() { return Ptr(signConfigData_); }
  wire::SlotConfig* SlotConfig() { return Ptr(slotConfig_); }
  std::vector<wire::ShopItemData>* LanternDataList() { return Ptr(lanternDataList_); }
  std::vector<wire::ShopItemData>* EnergyDataList() { return Ptr(energyDataList_); }
  std::vector<wire::ShopItemData>* CoinDataList() { return Ptr(coinDataList_); }
  wire::RankData* RankData() { return Ptr(rankData_); }
  wire::CashOutListData* CashOutListData() { return Ptr(cashOutListData_); }
  // True when the last registration made a new account.
  bool IsNewbie() const { return isNewbie_; }
  // The hub clears it once it has greeted the new account.
  void SetIsNewbie(bool value) { isNewbie_ = value; }

  bool IsOpenWithdraw() const { return appCommonConfig_ && appCommonConfig_->withdraw.enable; }
  bool IsShowSign() const { return configData_ && configData_->sign_status == 1; }
  bool IsDollarWinStatus() const { return configData_ && configData_->dollar_win_status == 1; }

  // The SERVER_RETURN of answers served from a cache (isSuccess stays true).
  ServerReturn serverReturn{CmdEnum::COMMON_CONFIG, true};

 private:
  template <class T>
  static T* Ptr(std::optional<T>& o) {
    return o ? &*o : nullptr;
  }
  // A result handler calling one of the On… handlers.
  ResultHandler Bind(bool (HttpManager::*handler)(const std::string&)) {
    return [this, handler](const std::string& answer) { return (this->*handler)(answer); };
  }
  // Makes the send with the API chosen by the command and starts it on Main.
  void Post(CmdEnum type, SendData data, ResultHandler onResult, bool isShowLoading);
  // Dispatches SERVER_RETURN for `cmd` from serverReturn, without sending anything.
  void ReturnFromCache(CmdEnum cmd);
  void Complete(CmdEnum type, const ResultHandler& onResult, const engine::HttpResponse& response);
  void ShowErrorAlert(int code, const std::string& error);
  // Caches a CONFIG answer and announces it; false when unreadable.
  bool StoreConfig(const std::string& answer);
  // Each frame: a refresh of the day's records once the server's day has passed.
  void WatchServerDay();
  // The sign-in week (the last of the day's records) is in, from the server or the cache.
  void DayRecordsIn();
  void ShowRewardAnimation(RewardAnimationType type);

  std::optional<wire::AppCommonConfig> appCommonConfig_;
  std::optional<wire::ConfigData> configData_;
  std::optional<wire::UserStatusData> userStatusData_;
  std::optional<wire::AdBannerConfig> adBannerConfig_;
  std::optional<wire::AdBannerGameConfig> adBannerGameConfig_;
  std::optional<std::vector<wire::MessageItem>> messageItemList_;
  std::optional<std::vector<wire::SignData>> signConfigData_;
  std::optional<wire::SlotConfig> slotConfig_;
  std::optional<std::vector<wire::ShopItemData>> lanternDataList_;
  std::optional<std::vector<wire::ShopItemData>> energyDataList_;
  std::optional<std::vector<wire::ShopItemData>> coinDataList_;
  std::optional<wire::RankData> rankData_;
  std::optional<wire::CashOutListData> cashOutListData_;
  bool isNewbie_ = false;

  // Records kept between sends and updated in place.
  wire::AdBannerConfigForm adBannerConfigForm_;
  wire::AdBannerRewardForm adBannerRewardForm_;
  wire::OfferWallReceiveForm offerWallReceiveForm_;

  std::array<engine::Signal<>, wire::kCmdEnumCount> sendFailed_;

  // The server's day, on the client's clock: when the next one starts (0: not known, or the
  // start-up chain is reading the records), the start learnt from the last CONFIG until the
  // records it belongs to are all in, and when a refresh may be tried again.
  std::int64_t nextDayAt_ = 0;
  std::int64_t pendingNextDayAt_ = 0;
  std::int64_t dayRetryAt_ = 0;
  bool dayRefreshing_ = false;
  bool dayWatchOn_ = false;
  engine::Signal<> serverDayChanged_;
  // The sends started by Post; stopped (which cancels their transfers) when the manager goes.
  std::vector<engine::RoutineHandle> sends_;
};

}  // namespace pellumo
