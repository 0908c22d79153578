// Every command of the server, sent as the client sends it, answers in its record's exact form:
// the envelope {code, error, data} and data's keys in order, nested records included.
#include "ServerFixture.h"

namespace pellumo::server::test {
namespace {

using K = std::vector<std::string>;

const K kEnergy{"energy", "max_energy", "cd"};
// One list serves both answers that carry a question, GAME_START and NEW_RECEIVE_REWARD, so a key
// added to one must be added to the other.
const K kTopic{"question_id", "difficulty", "question_type", "desc", "image", "list", "answer"};
const K kRankItem{"rank", "user_id", "icon_url", "name", "dan"};

// The starting balance has to cover the purchase of hints_10 and the draw bet below, since both
// must answer with code 0.
GameConfig RichConfig() {
  GameConfig config = TestConfig();
  config.player.start_coin = 5000;
  config.ad_config.giftConfig = {1, 2, 3};  // one right answer readies the first box for ad spins
  return config;
}

// GoogleTest builds a new object for each test, so the counters and limits read below start from a
// fresh server and account. The member order matters: player is constructed from fixture, and is
// destroyed before it.
class ProtocolShape : public BackendTest {
 protected:
  ServerFixture fixture{RichConfig()};
  Player player{fixture};

  // Checks the envelope and hands back data for the caller's own checks. It uses EXPECT rather
  // than ASSERT because a function that returns a value cannot hold a fatal assertion. A failed
  // check is therefore recorded and the test goes on.
  Json Ok(const Answer& answer) {
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.code(), 0) << answer.json.dump();
    EXPECT_EQ(Keys(answer.json), (K{"code", "error", "data"}));
    // The "?" default keeps a missing error key apart from an empty one: a missing key would yield
    // "?" and fail the comparison.
    EXPECT_EQ(answer.json.value("error", "?"), "");
    // at() throws when data is missing, which GoogleTest reports as a failure of the running test
    // instead of letting later lines read an absent value.
    return answer.json.at("data");
  }
};

INSTANTIATE_BACKENDS(ProtocolShape);

TEST_P(ProtocolShape, AccountAndConfigurationCommands) {
  struct Case {
    CmdEnum cmd;
    Json fields;
    K keys;
  };
  // The rows run in this order on one account, and later checks depend on what they leave behind.
  // MESSAGE clears the unread mark that CONFIG reports afterwards, and AD_BANNER_REWARD uses up
  // one ad reward. An empty key list, as for APP_REPORT, means data must have no keys.
  const Case cases[] = {
      {CmdEnum::COMMON_CONFIG, {{"pkg_ver", 6}, {"app_id", 5}}, {"app_config"}},
      {CmdEnum::COMMON_UPDATE, {{"pkg_ver", 6}, {"app_id", 5}},
       {"update", "version_code", "type", "subject", "content", "new_app"}},
      {CmdEnum::CONFIG, {{"device_id", ""}, {"platform", 1}},
       {"user_name", "avatar", "coin", "open_withdraw", "message_red", "best_record", "system_time", "success_number",
        "failed_number", "prop", "max_topic_count", "show_ad_by_day", "sign_status", "level", "energy", "rate", "dan",
        "gift_status", "gift_progress", "dollar_win_status", "teaser_level", "server_day", "next_day_seconds"}},
      {CmdEnum::LOGIN, {{"app_version", 6}, {"facebook_id", 0}}, {"coin", "cash"}},
      {CmdEnum::USERSTATUS, Json::object(), {"fyber_offer_wall_reward", "message_count"}},
      {CmdEnum::AD_CONFIG, {{"module_id", 4}, {"pkg_ver", 6}, {"file_version", 0}}, {"app_config", "game_config"}},
      {CmdEnum::APP_REPORT, {{"referrer", "utm_source=test"}}, {}},
      {CmdEnum::MESSAGE, {{"page_name", 1}, {"page_size", 12}}, {"list"}},
      {CmdEnum::SHOP_CONFIG, Json::object(), {"List"}},
      {CmdEnum::SIGN_CONFIG, Json::object(), {"list"}},
      {CmdEnum::SLOT_CONFIG, Json::object(), {"ad_count", "max_ad_count", "day", "seed_hash", "past_seeds"}},
      {CmdEnum::RANK, Json::object(), {"self", "list"}},
      {CmdEnum::AD_BANNER_REWARD, {{"reward_key", "ad_reward"}},
       {"reward_remaining_num", "add_reward", "reward", "cd", "reward_type"}},
  };
  for (const auto& c : cases) {
    // The checks inside Ok sit on the same lines for all commands, so the trace is what tells
    // which command a failure belongs to.
    SCOPED_TRACE(std::string(wire::MemberName(c.cmd)));
    const Json data = Ok(player.Call(c.cmd, c.fields));
    EXPECT_EQ(Keys(data), c.keys);
  }

  // Asked again after the loop, so that the values below show the account as the table left it,
  // not as it was when the table's own CONFIG row ran.
  const Json config = Ok(player.Call(CmdEnum::CONFIG, {{"device_id", ""}}));
  EXPECT_EQ(Keys(config["level"]), (K{"level", "complete_scores", "up_total_scores", "level_title"}));
  EXPECT_EQ(Keys(config["energy"]), kEnergy);
  EXPECT_EQ(Keys(config["rate"]), (K{"rate", "unit"}));
  EXPECT_EQ(Keys(config["dan"]), (K{"dan", "star"}));
  // giftConfig has three entries, hence three states. No question has been answered in this test,
  // so even the first box, which needs one right answer, is still at 0.
  EXPECT_EQ(config["gift_status"], Json::parse("[0,0,0]"));
  EXPECT_EQ(config["energy"]["energy"], fixture.server().config().player.start_energy);
  EXPECT_EQ(config["energy"]["cd"], -1);  // a new account is full
  EXPECT_EQ(config["sign_status"], 1);
  EXPECT_EQ(config["message_red"], 0);  // the welcome mail was read by MESSAGE above
  // A second account that has not called MESSAGE still has its mail unread. This shows that the 0
  // above comes from reading and that the mark is kept per account.
  Player fresh(fixture);
  EXPECT_EQ(Ok(fresh.Call(CmdEnum::CONFIG))["message_red"], 1);
  EXPECT_EQ(Ok(fresh.Call(CmdEnum::USERSTATUS))["message_count"], 1);
  EXPECT_EQ(config["user_name"], "Player" + std::to_string(player.user_id()));

  const Json common = Ok(player.Call(CmdEnum::COMMON_CONFIG));
  EXPECT_EQ(Keys(common["app_config"]), (K{"config_version", "wheel", "withdraw"}));
  // The whole object is compared here, so an extra key inside withdraw fails as surely as a
  // changed value.
  EXPECT_EQ(common["app_config"]["withdraw"], Json::parse(R"({"enable":true})"));

  const Json update = Ok(player.Call(CmdEnum::COMMON_UPDATE, {{"pkg_ver", 6}}));
  EXPECT_EQ(Keys(update["new_app"]), (K{"content", "app_name", "app_icon_url", "app_package_url"}));
  // Package version 6 is told there is no update, and the next request shows that version 5 is
  // offered one. Raising the configured version above 6 would break this line.
  EXPECT_EQ(update["update"], 0);
  EXPECT_EQ(Ok(player.Call(CmdEnum::COMMON_UPDATE, {{"pkg_ver", 5}}))["update"], 1);

  const Json ad = Ok(player.Call(CmdEnum::AD_CONFIG))["app_config"];
  EXPECT_EQ(Keys(ad),
            (K{"ad_reward", "ad_prop_reward", "ad_energy_reward", "not_enough_prop_reward", "ad_free_match",
               "file_version", "resource_url", "show_ad_num", "reward_load_fail", "splash_ad_show_gap",
               "init_answer_time", "ad_add_answer_time", "play_one_use_energy", "play_slot_use_energy", "quizPlayerNum",
               "slotsPlayerNum", "ad_free_battle_time", "free_scene_people_count", "gold_scene_people_count",
               "gold_scenes", "robot_rate", "robot_think_time", "battle_max_question_num", "battle_double_score_min",
               "battle_answer_second", "quiz_showad_count", "exitgame_showad_count", "exitslot_showad_count",
               "lantern_coin_ad_count", "energy_coin_ad_count", "isOpenCardAd", "isOpenIntAd", "isOpenExitAd",
               "socket_url", "slotConfig", "giftConfig", "dollarWinTimePerRound", "coinConfig", "teaserTipSpend",
               "teaserPassSpend", "teaserAdGap", "teaser_gift_lantern", "teaserGiftGap", "showDollarWin",
               "showAdBanner", "showFyberOfferWall"}));
  EXPECT_EQ(Keys(ad["ad_reward"]), (K{"max_reward", "min_reward", "reward_count"}));
  // One ad_reward was paid above: the remaining count went down by one.
  EXPECT_EQ(ad["ad_reward"]["reward_count"], fixture.server().config().ad_config.ad_reward.reward_count - 1);
  // Compared with the running server's own address instead of a literal, so the check does not
  // depend on which port the fixture got.
  EXPECT_EQ(ad["socket_url"], fixture.server().base_url());
  EXPECT_EQ(Keys(ad["gold_scenes"][0]), (K{"scene_type", "gold"}));
  EXPECT_EQ(Keys(ad["robot_rate"][0]), (K{"robot_rate_1"}));
  // The number in these keys differs by position: entry 0 of the outer list holds
  // robot_think_time_1, and entry 1 of the list inside it holds robot_think_time_2. A single key
  // list for all entries would not fit.
  EXPECT_EQ(Keys(ad["robot_think_time"][0]), (K{"robot_think_time_1"}));
  EXPECT_EQ(Keys(ad["robot_think_time"][0]["robot_think_time_1"][1]), (K{"robot_think_time_2"}));
  EXPECT_EQ(Keys(ad["quizPlayerNum"]), (K{"max_players", "min_players"}));
  EXPECT_EQ(Keys(ad["slotConfig"][2]), (K{"number"}));
  EXPECT_EQ(ad["giftConfig"].size(), 3u);
  // The rules the screens show before the player acts come from the server's rules.
  const auto& rules = fixture.server().config();
  // The expected numbers are read from the server's rules, so tuning a cost does not break the
  // test. The comparison covers the whole object and therefore its keys as well.
  EXPECT_EQ(Ok(player.Call(CmdEnum::AD_CONFIG))["game_config"],
            (Json{{"remove_prop_cost", rules.quiz.remove_cost},
                  {"reveal_prop_cost", rules.quiz.reveal_cost},
                  {"slot_double_multiple", rules.slot.double_multiple}}));

  const Json mail = Ok(player.Call(CmdEnum::MESSAGE, {{"page_name", 1}, {"page_size", 12}}));
  // A fatal check, because the next lines index entry 0. It also shows that reading the mail in
  // the loop above did not remove it.
  ASSERT_EQ(mail["list"].size(), 1u);
  EXPECT_EQ(Keys(mail["list"][0]), (K{"user_id", "subject", "content", "scenario_id", "time_stamps"}));
  // The mail was written when the account was made, and nothing in this test moves the fixture's
  // clock, so the two times are equal.
  EXPECT_EQ(mail["list"][0]["time_stamps"], fixture.now());

  const Json shop = Ok(player.Call(CmdEnum::SHOP_CONFIG));
  // This command spells its key "List" with a capital, unlike the "list" of the others. The
  // spelling is part of the form being checked.
  ASSERT_FALSE(shop["List"].empty());
  EXPECT_EQ(Keys(shop["List"][0]), (K{"product_type", "product_num", "cost_type", "is_show", "cost", "unit", "product_id"}));

  const Json sign = Ok(player.Call(CmdEnum::SIGN_CONFIG));
  ASSERT_EQ(sign["list"].size(), 7u);
  // ad_mutiple is the spelling on the wire, and SIGN_REWARD takes the same key in its request.
  // Changing it in one place would split the two.
  EXPECT_EQ(Keys(sign["list"][0]), (K{"ad_mutiple", "reward", "reward_type", "prop", "day", "status"}));

  const Json rank = Ok(player.Call(CmdEnum::RANK));
  EXPECT_EQ(Keys(rank["self"]), kRankItem);
  ASSERT_FALSE(rank["list"].empty());
  EXPECT_EQ(Keys(rank["list"][0]), kRankItem);
  EXPECT_EQ(Keys(rank["self"]["dan"]), (K{"dan", "star"}));
}

TEST_P(ProtocolShape, RegisterAnswersTokenUserAndNewFlag) {
  // The request is put together by hand here, without Player, so that the raw registration answer
  // can be looked at.
  ServerFixture other;
  LoopbackClient client("127.0.0.1", other.port());
  const std::string device = NewDeviceId();
  Json form = Json::parse(R"({"version_code":6,"user_id":0})");
  form["time"] = other.now();
  form["device_id"] = device;
  form["platform"] = 1;
  // Sends the same form each time it is called. The tk header signs the device id and the body is
  // encrypted, while the answer is parsed directly as plain JSON.
  const auto send = [&] {
    return Json::parse(client.Send("POST", "/user/register", {{"tk", other.signer().Sign(device)}},
                                   other.cipher().Encrypt(form.dump()))
                           .body);
  };
  const Json first = send();
  EXPECT_EQ(Keys(first), (K{"code", "error", "data"}));
  EXPECT_EQ(Keys(first["data"]), (K{"token", "user_id", "is_new"}));
  EXPECT_EQ(first["data"]["is_new"], 1);
  EXPECT_EQ(first["data"]["token"].get<std::string>().size(), 64u);
  // The same device again: same account, a new token, not new.
  const Json second = send();
  EXPECT_EQ(second["data"]["user_id"], first["data"]["user_id"]);
  EXPECT_EQ(second["data"]["is_new"], 0);
  EXPECT_NE(second["data"]["token"], first["data"]["token"]);
}

// The steps form one chain on one account. GAME_START supplies the question id and answer that the
// next two commands send, the right answer earns the reward, and it also readies box 0 for the
// spin further down.
TEST_P(ProtocolShape, QuizSlotSignAndShopCommands) {
  const Json start = Ok(player.Call(CmdEnum::GAME_START));
  EXPECT_EQ(Keys(start), (K{"energy", "question"}));
  EXPECT_EQ(Keys(start["energy"]), kEnergy);
  EXPECT_EQ(Keys(start["question"]), kTopic);
  ASSERT_EQ(start["question"]["list"].size(), 4u);
  EXPECT_EQ(Keys(start["question"]["list"][0]), (K{"value", "desc"}));
  const int question = start["question"]["question_id"];
  const int answer = start["question"]["answer"];

  const Json lantern = Ok(player.Call(CmdEnum::USE_LANTERN, {{"use_type", 0}, {"question_id", question}}));
  EXPECT_EQ(Keys(lantern), (K{"answer", "prop", "use_type"}));
  // With use_type 0 the lantern gives away the right choice, so it must agree with the answer that
  // came with the question.
  EXPECT_EQ(lantern["answer"], answer);

  const Json verdict = Ok(player.Call(CmdEnum::BALANCE_QUIZ, {{"question_id", question}, {"choice_value", answer}}));
  EXPECT_EQ(Keys(verdict), (K{"result_type", "question_coin", "right_count", "ad_multiple"}));
  EXPECT_EQ(verdict["result_type"], 1);

  const Json reward = Ok(player.Call(CmdEnum::NEW_RECEIVE_REWARD, {{"is_watch_ad", 0}}));
  // Claiming the reward also brings the next question, in the same form as the one from
  // GAME_START.
  EXPECT_EQ(Keys(reward), (K{"coin", "add_coin", "question"}));
  EXPECT_EQ(Keys(reward["question"]), kTopic);

  const Json day = Ok(player.Call(CmdEnum::SIGN_REWARD, {{"day", 1}, {"ad_mutiple", 0}}));
  EXPECT_EQ(Keys(day), (K{"reward", "reward_type", "add_coin", "add_prop"}));

  const Json buy = Ok(player.Call(CmdEnum::BUY_SHOP_ITEM, {{"token", ""}, {"order_id", ""}, {"product_id", "hints_10"}, {"payload", ""}}));
  EXPECT_EQ(Keys(buy), (K{"type", "add_num", "coin"}));

  const Json spin = Ok(player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 1}, {"box_index", 0}}));
  EXPECT_EQ(Keys(spin), (K{"multiples", "reward_info", "energy", "ad_spins_left", "fairness"}));
  // This is the account's first ad spin, so exactly one has gone from the configured maximum.
  EXPECT_EQ(spin["ad_spins_left"], fixture.server().config().slot.max_ad_count - 1);
  EXPECT_EQ(Keys(spin["fairness"]),
            (K{"scheme", "user_id", "day", "nonce", "box_index", "type", "seed_hash", "weights", "prizes", "digest"}));
  EXPECT_EQ(Keys(spin["reward_info"]), (K{"reward_type", "rand_string", "reward"}));
  EXPECT_EQ(Keys(spin["energy"]), kEnergy);
  EXPECT_EQ(spin["multiples"].size(), 3u);

  // Ad spins until one pays a prize, then claim it.
  Json prize = spin["reward_info"];
  // A reward_type of 0 means the spin paid nothing. With the spin above this makes at most five,
  // and each goes through Ok, so the configured maximum must allow five ad spins.
  for (int i = 0; i < 4 && prize["reward_type"] == 0; ++i)
    prize = Ok(player.Call(CmdEnum::SLOT_SUBMIT, {{"type", 1}, {"box_index", 0}}))["reward_info"];
  // The outcome of a spin is not fixed, and without a prize there is no rand_string to claim, so
  // the claim depends on the result.
  if (prize["reward_type"] != 0) {
    const Json claim = Ok(player.Call(CmdEnum::RECEIVE_SLOT_REWARD, {{"rand_string", prize["rand_string"]}, {"is_double", 0}}));
    EXPECT_EQ(Keys(claim), (K{"reward_type", "add_reward", "reward", "cd"}));
  }
}

// These paths are plain HTTP, requested without signature or encryption. The counts of 1 below
// hold because the server is new for this test: constructing player registered once, and the two
// commands are sent once each.
TEST_P(ProtocolShape, OperationsEndpoints) {
  LoopbackClient client("127.0.0.1", fixture.port());
  EXPECT_EQ(client.Send("GET", "/healthz", {}, "").body, "ok\n");
  player.Call(CmdEnum::CONFIG);
  // Sent without Ok because it is meant to fail. The unknown product shows up as code 9105 in the
  // metrics below.
  player.Call(CmdEnum::BUY_SHOP_ITEM, {{"product_id", "no_such_thing"}});
  const auto metrics = client.Send("GET", "/metrics", {}, "");
  EXPECT_EQ(metrics.status, 200);
  // The newline after the 1 makes the match exact. Without it, a count of 10 or 12 would also
  // contain the searched text.
  EXPECT_NE(metrics.body.find("pellumo_requests_total{command=\"CONFIG\",code=\"0\"} 1\n"), std::string::npos);
  EXPECT_NE(metrics.body.find("pellumo_requests_total{command=\"REGISTER\",code=\"0\"} 1\n"), std::string::npos);
  EXPECT_NE(metrics.body.find("pellumo_requests_total{command=\"BUY_SHOP_ITEM\",code=\"9105\"} 1\n"), std::string::npos);
  EXPECT_NE(metrics.body.find("pellumo_request_duration_seconds_count{command=\"CONFIG\"} 1\n"), std::string::npos);
  EXPECT_EQ(client.Send("GET", "/no/such/path", {}, "").status, 404);
  // The path exists but does not accept GET, so the status is 405 and not the 404 of an unknown
  // path.
  EXPECT_EQ(client.Send("GET", "/game/config", {}, "").status, 405);
}

TEST_P(ProtocolShape, DrawCommands) {
  // The list, the bet and the continue command all answer with this one ticket form, so the client
  // can replace an entry by the answer to a bet.
  const K item{"id", "cd", "status", "probably", "bouns", "bouns_unit", "icon_type", "bet_coins", "use_coins",
               "period", "coin", "win_id", "seed_hash"};
  const Json list = Ok(player.Call(CmdEnum::GET_DOLLAR_WIN_LIST));
  EXPECT_EQ(Keys(list), (K{"list"}));
  ASSERT_EQ(list["list"].size(), fixture.server().config().draw.tickets.size());
  EXPECT_EQ(Keys(list["list"][0]), item);
  // The stake is taken from the amounts the ticket itself offers, so the bet stays valid when the
  // configured amounts change.
  const Json bet = Ok(player.Call(CmdEnum::BET_DOLLAR_WIN, {{"tickets_id", 1}, {"coin", list["list"][0]["bet_coins"][0]}}));
  EXPECT_EQ(Keys(bet), item);
  EXPECT_EQ(Keys(Ok(player.Call(CmdEnum::DOLLAR_WIN_CONTINUE, {{"tickets_id", 1}}))), item);
  EXPECT_EQ(Keys(Ok(player.Call(CmdEnum::GET_DOLLAR_WINNER_LIST))), (K{"list"}));

  // Asks for the period in which the bet above was placed, which is why exactly one join_user and
  // at least one stake are expected. The test does not move the clock, so the full form must be
  // there right after the bet.
  const Json detail = Ok(player.Call(CmdEnum::GET_DOLLAR_WIN_DETAIL, {{"tickets_id", 1}, {"period", 1}}));
  EXPECT_EQ(Keys(detail), (K{"tickets_id", "win_user", "join_user", "is_win", "win_id", "is_withdraw", "period", "fairness"}));
  const K person{"time", "name", "avatar", "use_coins", "country_code"};
  EXPECT_EQ(Keys(detail["win_user"]), person);
  ASSERT_EQ(detail["join_user"].size(), 1u);
  EXPECT_EQ(Keys(detail["join_user"][0]), person);
  EXPECT_EQ(Keys(detail["fairness"]),
            (K{"scheme", "tickets_id", "period", "seed_hash", "seed", "house_weight", "stakes", "opened_at", "closes_at",
               "draws_at", "drawn", "total_weight", "digest", "roll", "winner_seq", "winner_user_id"}));
  EXPECT_EQ(Keys(detail["fairness"]["stakes"][0]), (K{"seq", "user_id", "coins", "time"}));

  // AD_CONFIG names each ticket's round for the rules text ("Every " + round).
  const Json rounds = Ok(player.Call(CmdEnum::AD_CONFIG))["app_config"]["dollarWinTimePerRound"];
  // One phrase per ticket, in ticket order. The last two share a round length, so the repeated
  // "day" belongs there.
  EXPECT_EQ(rounds, Json::parse(R"(["hour", "3 hours", "6 hours", "12 hours", "day", "day"])"));
}

}  // namespace
}  // namespace pellumo::server::test
