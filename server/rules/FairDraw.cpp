/*
 * Turns the draw's inputs into one text, lets the seeded stream pick a number below the total
 * weight, and walks the stakes to find its owner. The order of the stakes matters twice: it
 * changes the message, and so the roll, and it sets which range belongs to whom.
 */
#include "server/rules/FairDraw.h"

namespace pellumo::server {

std::string DrawMessage(int ticket_id, int period, int house_weight, const std::vector<DrawStakeInput>& stakes) {
  std::string message = std::string(kDrawScheme) + "\n" + std::to_string(ticket_id) + "\n" + std::to_string(period) +
                        "\n" + std::to_string(house_weight) + "\n";
  for (const auto& stake : stakes) message += std::to_string(stake.user_id) + ":" + std::to_string(stake.coins) + "\n";
  return message;
}

DrawResult DrawWinner(const Seed& seed, int ticket_id, int period, int house_weight,
                      const std::vector<DrawStakeInput>& stakes) {
  FairStream stream(seed, DrawMessage(ticket_id, period, house_weight, stakes));
  DrawResult result;
  result.digest = stream.Digest();
  result.total_weight = house_weight;
  for (const auto& stake : stakes) result.total_weight += stake.coins;
  if (result.total_weight <= 0) return result;
  result.roll = static_cast<std::int64_t>(stream.Below(static_cast<std::uint64_t>(result.total_weight)));
  // The house holds the lowest rolls. With a house weight of 10 and stakes of 5 and 20, a roll of
  // 17 leaves 7; the first stake takes 5 of it, and the remaining 2 falls in the second, so
  // winner_seq is 2.
  std::int64_t left = result.roll - house_weight;
  if (left < 0) return result;
  for (std::size_t i = 0; i < stakes.size(); ++i) {
    if (left < stakes[i].coins) {
      result.winner_seq = static_cast<int>(i) + 1;
      result.winner_user_id = stakes[i].user_id;
      return result;
    }
    left -= stakes[i].coins;
  }
  return result;  // not reached: the rolls stay below the total
}

}  // namespace pellumo::server
