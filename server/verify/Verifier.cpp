/*
 * Replays a draw or a spin from the values saved in an answer and compares the results with what
 * was published. RunVerify reads the files, settles which seed a spin is checked with and hands
 * the parsed answer to VerifyDraw or VerifySlot. Both compare the seed with its published hash
 * before they rebuild the outcome from the proof's own inputs, and collect differences in a Checks
 * object. Their return value becomes the exit status; an answer that cannot be interpreted ends
 * with 2 before anything is compared.
 */
#include "server/verify/Verifier.h"

#include "protocol/wire/ProofRecords.h"
#include "server/rules/FairDraw.h"
#include "server/rules/SlotRules.h"

#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

namespace pellumo::server {
namespace {

constexpr int kMatch = 0;
constexpr int kMismatch = 1;
// Also returned for wrong arguments, so that 1 is left to answers that were read and did not hold
// up.
constexpr int kUnreadable = 2;

// The answer's data when given the whole envelope.
const wire::Json& DataOf(const wire::Json& answer) {
  // Both keys must be there, so a bare data object that has just one of them is taken as it is.
  // The reference points into `answer`, which must outlive it.
  if (answer.is_object() && answer.contains("data") && answer.contains("code")) return answer.at("data");
  return answer;
}

bool ReadJsonFile(const std::string& path, wire::Json& out, std::ostream& err) {
  std::ifstream in(path);
  if (!in) {
    err << "pellumo-verify: cannot read " << path << "\n";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, bad syntax gives a discarded value; arrays and plain values are
  // refused with it, because callers look members up by name.
  out = wire::Json::parse(text.str(), nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    err << "pellumo-verify: " << path << " is not a JSON object\n";
    return false;
  }
  return true;
}

// Collects the differences between what was published and what the seed gives.
class Checks {
 public:
  // A difference is printed at once and the checks go on, so one run can report several. After a
  // failure ok_ never becomes true again.
  explicit Checks(std::ostream& out) : out_(out) {}
  template <class T>
  void Same(const char* what, const T& published, const T& computed) {
    if (published == computed) return;
    out_ << "MISMATCH: " << what << ": published " << published << ", recomputed " << computed << "\n";
    ok_ = false;
  }
  void Fail(const std::string& what) {
    out_ << "MISMATCH: " << what << "\n";
    ok_ = false;
  }
  bool ok() const { return ok_; }

 private:
  std::ostream& out_;
  bool ok_ = true;
};

// Turns {1, 2, 3} into "1 2 3", which lets Same() both compare and print lists of reels.
std::string Join(const std::vector<int>& values) {
  std::string text;
  for (const int v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
  return text;
}

}  // namespace

std::string VerifyUsage() {
  return "usage: pellumo-verify draw DETAIL.json\n"
         "       pellumo-verify slot SPIN.json SEED\n"
         "DETAIL.json: a saved GET_DOLLAR_WIN_DETAIL answer; SPIN.json: a saved SLOT_SUBMIT answer;\n"
         "SEED: the day's seed (64 hexadecimal characters) or a later day's saved SLOT_CONFIG answer.\n"
         "Exit status: 0 the outcome matches, 1 it does not, 2 the input could not be read.\n";
}

int VerifyDraw(const wire::Json& answer, std::ostream& out) {
  wire::DollarWinDetailProved detail;
  try {
    detail = wire::FromJson<wire::DollarWinDetailProved>(DataOf(answer));
  } catch (const wire::WireError& e) {
    out << "unreadable detail: " << e.what() << "\n";
    return kUnreadable;
  }
  const wire::DrawProof& proof = detail.fairness;
  if (proof.scheme != kDrawScheme) {
    out << "unreadable detail: no " << kDrawScheme << " proof (scheme \"" << proof.scheme << "\")\n";
    return kUnreadable;
  }
  out << "draw of ticket " << proof.tickets_id << ", period " << proof.period << ": " << proof.stakes.size()
      << " stakes, house weight " << proof.house_weight << "\n";
  Checks checks(out);
  checks.Same("ticket", detail.tickets_id, proof.tickets_id);
  // A detail whose period is 0 is not held against the proof's period.
  if (detail.period != 0) checks.Same("period", detail.period, proof.period);
  // Without a revealed seed nothing can be recomputed, so this stops with status 1 although no
  // difference was found.
  if (proof.drawn != 1) {
    out << "not drawn yet: the seed is still secret (its hash is " << proof.seed_hash << ")\n";
    return kMismatch;
  }
  // A malformed seed counts as a mismatch here because it is part of the published proof; in
  // VerifySlot it comes from the caller and counts as unreadable input.
  const auto seed = ParseSeed(proof.seed);
  if (!seed) {
    out << "MISMATCH: the revealed seed is not 64 hexadecimal characters\n";
    return kMismatch;
  }
  checks.Same("seed hash", proof.seed_hash, SeedHash(*seed));
  if (checks.ok()) out << "seed: matches the hash published when the period opened\n";

  std::vector<DrawStakeInput> stakes;
  std::map<int, long long> byPlayer;
  for (std::size_t i = 0; i < proof.stakes.size(); ++i) {
    const auto& stake = proof.stakes[i];
    // Stakes must be numbered 1, 2, 3 in list order: the entry at index 0 needs seq 1. The winning
    // stake is later looked up by that number.
    if (stake.seq != static_cast<int>(i) + 1) checks.Fail("stake " + std::to_string(i + 1) + " is numbered " + std::to_string(stake.seq));
    if (stake.coins <= 0 || stake.user_id <= 0) checks.Fail("stake " + std::to_string(i + 1) + " is not a real stake");
    stakes.push_back({stake.user_id, stake.coins});
    // Adds up per player: stakes of 5 and 7 coins by one user give a single entry of 12, the form
    // in which the participants are shown.
    byPlayer[stake.user_id] += stake.coins;
  }
  const DrawResult result = DrawWinner(*seed, proof.tickets_id, proof.period, proof.house_weight, stakes);
  checks.Same("total weight", proof.total_weight, result.total_weight);
  checks.Same("digest", proof.digest, result.digest);
  checks.Same("roll", proof.roll, result.roll);
  checks.Same("winning stake", proof.winner_seq, result.winner_seq);
  checks.Same("winner", proof.winner_user_id, result.winner_user_id);

  // What the screens show must agree with the proof: the participants' totals and the winner.
  long long shownTotal = 0;
  for (const auto& who : detail.join_user) shownTotal += who.use_coins;
  long long stakedTotal = 0;
  for (const auto& [user, coins] : byPlayer) stakedTotal += coins;
  // Players are counted, not stakes: three stakes by two users need two participants. The coins
  // are compared as one grand total, not player by player.
  checks.Same("participants", detail.join_user.size(), byPlayer.size());
  checks.Same("coins staked by the participants shown", shownTotal, stakedTotal);
  // Winner id 0 means that the roll fell to the house, so the detail must name no winner.
  if (result.winner_user_id == 0) {
    if (!detail.win_user.name.empty()) checks.Fail("nobody won, but the detail shows " + detail.win_user.name + " as the winner");
  } else {
    if (detail.win_user.name.empty()) checks.Fail("a player won, but the detail shows nobody");
    // Compares with all the coins the winner staked, not just the winning stake. The cast gives
    // both arguments the one type that Same() deduces.
    checks.Same("the winner's coins shown", static_cast<long long>(detail.win_user.use_coins), byPlayer[result.winner_user_id]);
  }
  if (!checks.ok()) return kMismatch;
  out << "roll " << result.roll << " of " << result.total_weight << ": ";
  if (result.winner_user_id == 0) {
    // Rolls count from 0, so a house weight of 100 covers 0 to 99.
    out << "the house weight (0 to " << proof.house_weight - 1 << "), nobody won\n";
  } else {
    // Stake numbers start at 1 and the vector at 0: winning stake 3 is read from stakes[2].
    out << "stake " << result.winner_seq << " (user " << result.winner_user_id << ", "
        << stakes[static_cast<std::size_t>(result.winner_seq - 1)].coins << " coins): user " << result.winner_user_id
        << " won\n";
  }
  out << "OK: the published winner is the one the seed and the stakes give\n";
  return kMatch;
}

int VerifySlot(const wire::Json& answer, const std::string& seed_hex, std::ostream& out) {
  wire::SlotSubmitProved spin;
  try {
    spin = wire::FromJson<wire::SlotSubmitProved>(DataOf(answer));
  } catch (const wire::WireError& e) {
    out << "unreadable spin: " << e.what() << "\n";
    return kUnreadable;
  }
  const wire::SlotSpinProof& proof = spin.fairness;
  // The four prizes are indexed one by one below, so any other count has to be turned away here.
  if (proof.scheme != kSlotScheme || proof.prizes.size() != 4) {
    out << "unreadable spin: no " << kSlotScheme << " proof\n";
    return kUnreadable;
  }
  const auto seed = ParseSeed(seed_hex);
  if (!seed) {
    out << "unreadable seed: not 64 hexadecimal characters\n";
    return kUnreadable;
  }
  out << "slot spin " << proof.nonce << " of user " << proof.user_id << " on day " << proof.day << " (box "
      << proof.box_index << ", " << (proof.type == 1 ? "ad spin" : "free spin") << ")\n";
  Checks checks(out);
  checks.Same("seed hash", proof.seed_hash, SeedHash(*seed));
  // Stops at a wrong seed, since each later comparison would only repeat that the seed differs.
  if (!checks.ok()) return kMismatch;
  out << "seed: matches the hash published that day\n";
  std::vector<SlotWeight> weights;
  for (const auto& w : proof.weights) weights.push_back({w.symbol, w.weight});
  const SlotPrizeTable prizes{proof.prizes[0], proof.prizes[1], proof.prizes[2], proof.prizes[3]};
  // The stream is built from the seed and a message holding the spin's published parameters. The
  // same weights and prizes then go to SpinSlot, so digest and outcome are checked against one set
  // of inputs.
  FairStream stream(*seed,
                    SlotMessage(proof.user_id, proof.day, proof.nonce, proof.box_index, proof.type, weights, prizes));
  checks.Same("digest", proof.digest, stream.Digest());
  const SlotOutcome outcome = SpinSlot(weights, prizes, stream);
  checks.Same("reels", Join(spin.multiples), Join(outcome.multiples));
  checks.Same("prize kind", spin.reward_info.reward_type, outcome.reward_type);
  checks.Same("prize", spin.reward_info.reward, outcome.reward);
  if (!checks.ok()) return kMismatch;
  out << "reels " << Join(outcome.multiples) << ", prize kind " << outcome.reward_type << " amount " << outcome.reward
      << "\nOK: the published spin is the one the seed gives\n";
  return kMatch;
}

int RunVerify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 2 && args[0] == "draw") {
    wire::Json detail;
    if (!ReadJsonFile(args[1], detail, err)) return kUnreadable;
    return VerifyDraw(detail, out);
  }
  if (args.size() == 3 && args[0] == "slot") {
    wire::Json spin;
    if (!ReadJsonFile(args[1], spin, err)) return kUnreadable;
    std::string seed = args[2];
    // The third argument is tried as a seed first and is opened as a file only when it does not
    // parse as one.
    if (!ParseSeed(seed)) {
      // A saved SLOT_CONFIG answer: the revealed seed of the spin's day.
      wire::Json config;
      if (!ReadJsonFile(args[2], config, err)) return kUnreadable;
      wire::SlotConfigProved revealed;
      try {
        revealed = wire::FromJson<wire::SlotConfigProved>(DataOf(config));
      } catch (const wire::WireError& e) {
        err << "pellumo-verify: " << args[2] << ": " << e.what() << "\n";
        return kUnreadable;
      }
      // The day is taken from the raw JSON because the spin is decoded only later, in VerifySlot.
      // If the proof or its day is absent, -1 stands in for it.
      const std::int64_t day = DataOf(spin).value("fairness", wire::Json::object()).value("day", std::int64_t{-1});
      // Still holds the file name at this point; unless cleared, a day that is not found would
      // pass that name on as the seed.
      seed.clear();
      for (const auto& past : revealed.past_seeds)
        if (past.day == day) seed = past.seed;
      if (seed.empty()) {
        err << "pellumo-verify: " << args[2] << " reveals no seed of day " << day << "\n";
        return kUnreadable;
      }
    }
    return VerifySlot(spin, seed, out);
  }
  err << VerifyUsage();
  return kUnreadable;
}

}  // namespace pellumo::server
