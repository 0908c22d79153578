// SLOT_CONFIG, SLOT_SUBMIT and RECEIVE_SLOT_REWARD.
//
// Each player's spins of a day are drawn from a seed of that day (SlotRules.h has the function):
// SLOT_CONFIG and every spin publish the seed's hash, SLOT_CONFIG on a later day reveals it.
#include <algorithm>

#include "protocol/wire/ProofRecords.h"
#include "protocol/wire/SlotRecords.h"
#include "server/api/Services.h"
#include "server/rules/Random.h"
#include "server/rules/SlotRules.h"

namespace pellumo::server {

using wire::CmdEnum;
using wire::ErrorCode;
using Auth = CommandTable::Auth;

namespace {
constexpr const char* kAdSpinCounter = "slot_ad_spin";
constexpr const char* kSpinCounter = "slot_spin";  // every spin of the day: the next spin's nonce - 1
constexpr int kRevealedDays = 7;                   // past seeds SLOT_CONFIG reveals

// The player's seed of `day`, made when first needed. A write transaction holds the write lock,
// so two requests cannot both make one.
Seed SeedOfDay(StoreTx& tx, int user_id, std::int64_t day) {
  // The stored seed has to be used again all day: the hash already shown to the player must match
  // the seed that later spins are drawn from.
  if (auto kept = tx.LoadSlotSeed(user_id, day))
    if (auto seed = ParseSeed(*kept)) return *seed;
  const Seed seed = NewSeed();
  tx.InsertSlotSeed(user_id, day, SeedToHex(seed));
  return seed;
}

std::vector<wire::SlotWeightProof> WeightsProof(const std::vector<SlotWeight>& weights) {
  std::vector<wire::SlotWeightProof> out;
  for (const auto& w : weights) out.push_back({w.symbol, w.weight});
  return out;
}
}  // namespace

// A spin only records its prize under a random token; the balance changes when RECEIVE_SLOT_REWARD
// redeems that token. SLOT_CONFIG shows the hashes and old seeds with which spins can be checked.
void RegisterSlotCommands(CommandTable& table, const Services& s) {
  table.Add<wire::SendForm>(CmdEnum::SLOT_CONFIG, Auth::PLAYER,
                            [&s](RequestContext& ctx, const wire::SendForm&) -> Result<wire::SlotConfigProved> {
    // A write transaction although this is a query, because SeedOfDay may have to store the day's
    // first seed.
    return InWrite<wire::SlotConfigProved>(s.store, [&](StoreTx& tx) -> Result<wire::SlotConfigProved> {
      const std::int64_t today = s.Today(ctx.now);
      wire::SlotConfigProved data;
      data.ad_count = tx.GetCounter(ctx.user_id, kAdSpinCounter, today);
      data.max_ad_count = s.config.slot.max_ad_count;
      data.day = today;
      // Today's seed leaves the server only as its hash. Giving out the seed itself would let the
      // player work out the remaining spins of the day.
      data.seed_hash = SeedHash(SeedOfDay(tx, ctx.user_id, today));
      for (const auto& past : tx.PastSlotSeeds(ctx.user_id, today, kRevealedDays)) {
        // A stored seed that does not parse is left out of the list instead of failing the whole
        // answer.
        const auto seed = ParseSeed(past.seed);
        if (seed) data.past_seeds.push_back({past.day, SeedHash(*seed), SeedToHex(*seed)});
      }
      return data;
    });
  });

  table.Add<wire::SlotSubmitForm>(CmdEnum::SLOT_SUBMIT, Auth::PLAYER,
                                  [&s](RequestContext& ctx, const wire::SlotSubmitForm& form) -> Result<wire::SlotSubmitProved> {
    if (auto bad = CheckRange(form.type, "type", 1, 2)) return *bad;
    // Keeps the index into the gift status list and the shift by box_index below within the three
    // boxes.
    if (auto bad = CheckRange(form.box_index, "box_index", 0, 2)) return *bad;
    return InWrite<wire::SlotSubmitProved>(s.store, [&](StoreTx& tx) -> Result<wire::SlotSubmitProved> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      const std::int64_t today = s.Today(ctx.now);
      const int status = GiftStatus(p, s.config.ad_config.giftConfig)[static_cast<std::size_t>(form.box_index)];
      int adSpinsUsed = tx.GetCounter(ctx.user_id, kAdSpinCounter, today);
      // Type 2 is the box's own free spin and needs status 1 exactly. Type 1 is an ad spin, which
      // any status but 0 allows, up to the daily limit.
      if (form.type == 2) {
        if (status == 2) return Fail(ErrorCode::ALREADY_CLAIMED, "This gift box has already been opened today.");
        if (status != 1) return Fail(ErrorCode::NOT_READY, "This gift box is not ready yet.");
        // One bit for each box: opening box 2 sets 1 << 2 = 4, so with box 0 already open the
        // value goes from 1 to 5.
        p.gift_opened |= 1 << form.box_index;
        tx.SavePlayer(p);
      } else {
        // An ad spin plays the table of a box the player has reached today (READY or OPEN).
        if (status == 0) return Fail(ErrorCode::NOT_READY, "This gift box is not ready yet.");
        if (adSpinsUsed >= s.config.slot.max_ad_count) return Fail(ErrorCode::LIMIT_REACHED, "No more spins today.");
        // The increment comes before the call, so the stored counter and ad_spins_left below both
        // include this spin.
        tx.SetCounter(ctx.user_id, kAdSpinCounter, today, ++adSpinsUsed);
      }
      // Ad spins and free spins share this counter, so no two spins of a player's day have the
      // same nonce. After three spins the next one gets 4.
      const int nonce = tx.GetCounter(ctx.user_id, kSpinCounter, today) + 1;
      tx.SetCounter(ctx.user_id, kSpinCounter, today, nonce);
      const Seed seed = SeedOfDay(tx, ctx.user_id, today);
      const auto& weights = form.type == 1 ? s.config.slot.ad_weights : s.config.slot.free_weights;
      const SlotPrizeTable prizes = PrizeTable(s.config, form.box_index);
      // The message ties the draw to the player, day, nonce, box, type, weights and prizes. The
      // fairness record below must carry the same values, or the spin could not be recomputed from
      // the revealed seed.
      FairStream stream(seed, SlotMessage(ctx.user_id, today, nonce, form.box_index, form.type, weights, prizes));
      const SlotOutcome outcome = SpinSlot(weights, prizes, stream);
      wire::SlotSubmitProved data;
      // Built after SpinSlot, so the digest is taken from the stream once the draw has used it.
      data.fairness = {kSlotScheme, ctx.user_id, today, nonce, form.box_index, form.type, SeedHash(seed),
                       WeightsProof(weights), {prizes.begin(), prizes.end()}, stream.Digest()};
      data.multiples = outcome.multiples;
      data.reward_info.reward_type = outcome.reward_type;
      data.reward_info.reward = outcome.reward;
      // Type 0 is a spin without a prize: no token is made and no row is stored, so there is
      // nothing to redeem.
      if (outcome.reward_type != 0) {
        data.reward_info.rand_string = RandomHexToken(16);
        tx.InsertSlotPrize({data.reward_info.rand_string, ctx.user_id, form.box_index, form.type, outcome.reward_type,
                            outcome.reward, ctx.now, 0});
      }
      data.energy = s.Energy().View(p, ctx.now);
      // The floor of 0 covers a configured limit that was lowered after the player had already
      // used more spins.
      data.ad_spins_left = std::max(0, s.config.slot.max_ad_count - adSpinsUsed);
      return data;
    });
  });

  table.Add<wire::ReceiveSlotRewardForm>(CmdEnum::RECEIVE_SLOT_REWARD, Auth::PLAYER,
                                         [&s](RequestContext& ctx, const wire::ReceiveSlotRewardForm& form) -> Result<wire::ReceiveSlotReward> {
    if (auto bad = CheckLength(form.rand_string, "rand_string", 1, 64)) return *bad;
    if (auto bad = CheckRange(form.is_double, "is_double", 0, 1)) return *bad;
    return InWrite<wire::ReceiveSlotReward>(s.store, [&](StoreTx& tx) -> Result<wire::ReceiveSlotReward> {
      const auto prize = tx.LoadSlotPrize(form.rand_string);
      // A token of another player gets the same answer as an unknown one, so the reply does not
      // reveal that it exists.
      if (!prize || prize->user_id != ctx.user_id) return Fail(ErrorCode::NOT_AVAILABLE, "This prize does not exist.");
      // Marking comes before paying, so a prize that is already claimed stops here. If loading the
      // player then fails, InWrite does not commit and the prize stays open.
      if (!tx.MarkSlotPrizeClaimed(form.rand_string, ctx.now))
        return Fail(ErrorCode::ALREADY_CLAIMED, "This prize has already been claimed.");
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      // The stored reward is the single amount; doubling is decided at redemption. A prize of 30
      // with a configured multiple of 2 pays 60.
      const int amount = prize->reward * (form.is_double == 1 ? s.config.slot.double_multiple : 1);
      wire::ReceiveSlotReward data;
      data.reward_type = prize->reward_type;
      data.add_reward = amount;
      if (prize->reward_type == 1) {
        p.coin = SaturatingAdd(p.coin, amount);
        data.reward = p.coin;
      } else if (prize->reward_type == 2) {
        p.prop = SaturatingAdd(p.prop, amount);
        data.reward = p.prop;
      } else {
        s.Energy().Add(p, amount, ctx.now);
        data.reward = p.energy;
      }
      // The energy countdown is filled in for coin and lantern prizes too, and is read after the
      // payout so that added energy is reflected.
      data.cd = s.Energy().View(p, ctx.now).cd;
      tx.SavePlayer(p);
      return data;
    });
  });
}

}  // namespace pellumo::server
