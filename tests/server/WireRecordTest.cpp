// Every wire record round-trips through JSON text, keeps defaults for absent keys, ignores extra
// keys, and refuses values of the wrong type with the key path named.
#include "protocol/wire/AccountRecords.h"
#include "protocol/wire/AdBannerConfig.h"
#include "protocol/wire/DrawRecords.h"
#include "protocol/wire/ProofRecords.h"
#include "protocol/wire/QuizRecords.h"
#include "protocol/wire/RankRecords.h"
#include "protocol/wire/ShopRecords.h"
#include "protocol/wire/SignRecords.h"
#include "protocol/wire/SlotRecords.h"

#include <gtest/gtest.h>

#include <random>

namespace pellumo::wire {
namespace {

// Fills every field, recursively, with random values unlike the defaults; lists get 1 to 3
// entries and strings carry quotes, backslashes, SQL and non-ASCII text.
class Filler {
 public:
  // Equal seeds give equal values with the same standard library, so a failing round can be
  // repeated from its seed.
  explicit Filler(unsigned seed) : rng_(seed) {}

  template <class T>
  void Fill(T& value) {
    // The order of the branches matters: bool and the 64-bit type are integral too, and a string
    // also has the two member types that mark a list, so each must be caught before the more
    // general test.
    if constexpr (std::is_same_v<T, bool>) {
      // Flips what is there, so the record must still hold its defaults when it is filled.
      value = !value;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
      // Setting bit 33 rules out zero and makes every non-negative value too large for 32 bits, so
      // a field narrowed on the way would not compare equal.
      value = std::uniform_int_distribution<std::int64_t>(-(1LL << 40), 1LL << 40)(rng_) | (1LL << 33);
    } else if constexpr (std::is_integral_v<T>) {
      // Gives an odd number from -199999 to 200001, so never 0, nor the default version code 6.
      value = std::uniform_int_distribution<int>(-100000, 100000)(rng_) * 2 + 1;
    } else if constexpr (std::is_same_v<T, std::string>) {
      static const char* kPieces[] = {"a\"b", "'); DROP TABLE users;--", "\\n\\t", "é漢字🙂", "x y", "{\"k\":1}"};
      // The index range 0 to 5 must match the six pieces above. The number added at the end varies
      // the text further.
      value = kPieces[std::uniform_int_distribution<int>(0, 5)(rng_)] + std::to_string(rng_() % 1000);
    } else if constexpr (requires { typename T::value_type; typename T::allocator_type; }) {
      // At least one entry, so the element type is exercised as well and not just an empty list.
      value.resize(std::uniform_int_distribution<std::size_t>(1, 3)(rng_));
      for (auto& item : value) Fill(item);
    } else {
      // Whatever reaches this branch must be a record that VisitWireFields can walk; a field of a
      // new plain type needs a branch of its own above.
      VisitWireFields(value, [&](const char*, auto& field) { Fill(field); });
    }
  }

 private:
  // Shared by the whole recursion, so each field draws the next values of one sequence.
  std::mt19937 rng_;
};

// Collects the top-level keys in the order the visitor gives them; the keys of nested records are
// not included.
template <class T>
std::vector<std::string> VisitedKeys() {
  std::vector<std::string> keys;
  T record{};
  VisitWireFields(record, [&](const char* key, auto&) { keys.emplace_back(key); });
  return keys;
}

template <class T>
class WireRecordTest : public ::testing::Test {};

using AllRecords = ::testing::Types<
    SendForm, Data, CommonConfigForm, RegisterForm, LoginForm, AppReportForm, AdBannerRewardForm,
    OfferWallReceiveForm, MessageForm, CommonConfig, VersionInfo, Register, Config, Login, UserStatusData,
    AdBannerRewardData, OfferWallReceiveData, Message, AppReport, AdBannerConfigForm, AdBannerConfigData,
    StartGame, BalanceForm, BalanceQuiz, ReceiveQuizRewardForm, NewReceiveQuizRewardData, UseLanternForm,
    UseLanternData, SlotSubmitForm, SlotSubmitData, ReceiveSlotRewardForm, ReceiveSlotRewardData, SlotConfigData,
    SignConfig, SignRewardForm, SignReward, ShopConfig, ShopForm, ShopBuyRevive, RankReceive, DollarWinData,
    DollarWinnerListData, GetDollarWinDetailSendForm, DollarWinDetailData, BetDollarWinSendForm, BetDollarWinData,
    DollarWinContinueSendForm, DollarWinContinueData, DollarWinWithDrawSendForm, DollarWinWithDrawData,
    DollarWinDetailProved, DollarWinProved, SlotSubmitProved, SlotConfigProved>;
// The typed tests below run once for each type in the list, so a new record is covered by them
// only after it is added there.
TYPED_TEST_SUITE(WireRecordTest, AllRecords);

TYPED_TEST(WireRecordTest, RoundTripsThroughJsonTextWithKeysInDeclarationOrder) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    TypeParam original{};
    Filler(seed).Fill(original);
    const std::string text = ToJson(original).dump();
    const Json parsed = Json::parse(text);
    const auto back = FromJson<TypeParam>(parsed);
    EXPECT_TRUE(back == original) << text;
    // Comparing the text as well covers key order and the written form, which equality of the
    // records does not look at.
    EXPECT_EQ(ToJson(back).dump(), text);

    std::vector<std::string> keys;
    for (const auto& item : parsed.items()) keys.push_back(item.key());
    // This needs Json to keep keys in the order they stand in the text; an object type that sorts
    // them would break the comparison.
    EXPECT_EQ(keys, VisitedKeys<TypeParam>());
  }
}

TYPED_TEST(WireRecordTest, AbsentKeysKeepDefaultsAndExtraKeysAreIgnored) {
  EXPECT_TRUE(FromJson<TypeParam>(Json::object()) == TypeParam{});
  // Begins with every default written out, so the unknown key is the only thing that could upset
  // the reading.
  Json withExtra = ToJson(TypeParam{});
  withExtra["an_unknown_key"] = Json::array({1, 2});
  EXPECT_TRUE(FromJson<TypeParam>(withExtra) == TypeParam{});
}

TEST(WireRecord, DefaultsOfTheRecordsAreWrittenOut) {
  // Unset strings are written as "", and the documented defaults appear.
  EXPECT_EQ(ToJson(SendForm{}).dump(), R"({"version_code":6,"user_id":0,"time":0})");
  // The full text is compared, so renaming, reordering or adding a field fails here as surely as a
  // changed default.
  EXPECT_EQ(ToJson(SignData{}).dump(), R"({"ad_mutiple":1,"reward":1,"reward_type":1,"prop":1,"day":1,"status":1})");
  EXPECT_EQ(ToJson(ShopItemData{}).dump(),
            R"({"product_type":1,"product_num":0,"cost_type":0,"is_show":1,"cost":"0","unit":"$","product_id":""})");
  // The keys shared with SendForm come first, followed by the form's own.
  EXPECT_EQ(ToJson(RegisterForm{}).dump(), R"({"version_code":6,"user_id":0,"time":0,"device_id":"","platform":1})");
}

TEST(WireRecord, WrongTypesAndRangesNameTheKeyPath) {
  struct Case {
    const char* json;
    const char* path;
  };
  // List positions count from 0, so the bad second entry is list[1]. A fraction is refused, not
  // cut to 1, and 4294967296 is 2^32, one past the largest unsigned 32-bit number, which would
  // wrap to 0 if narrowed.
  const Case cases[] = {
      {R"({"question":{"list":[{"value":1},{"value":"2"}]}})", "question.list[1].value"},
      {R"({"coin":1.5})", "coin"},
      {R"({"coin":4294967296})", "coin"},
      {R"({"add_coin":true})", "add_coin"},
      {R"({"question":[]})", "question"},
      {R"({"question":{"desc":7}})", "question.desc"},
  };
  for (const auto& c : cases) {
    try {
      FromJson<NewReceiveQuizReward>(Json::parse(c.json));
      // Reached only when nothing was thrown. It records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const WireError& e) {
      EXPECT_EQ(e.path(), c.path) << c.json;
    }
  }
  // 64-bit fields take what 32-bit ones refuse, and JSON null counts as absent.
  EXPECT_EQ(FromJson<SendForm>(Json::parse(R"({"time":4294967296,"user_id":null})")).time, 4294967296LL);
}

}  // namespace
}  // namespace pellumo::wire
