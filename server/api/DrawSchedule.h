// The dollar draw's clock: opens each ticket's periods, closes their staking and draws them when
// the server's time says so, whether or not anyone asks. GameServer runs Advance about once a
// second; each step is a write transaction of its own, so a request never sees half a draw.
//
// A period's seed is made when it opens (its hash is published from then on) and revealed by
// its draw; the winner is DrawWinner of that seed and the stakes in the order they were taken.
// A real winner gets a prize (draw_wins) and a mail; a draw that falls on the house weight
// leaves the period without a winner.
#pragma once

#include "server/api/Services.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace pellumo::server {

class DrawSchedule {
 public:
  explicit DrawSchedule(const Services& services) : s_(services) {}

  // Brings every ticket up to `now`: the first period of a ticket without one, the end of
  // staking, the draw and the next period. Cheap while nothing is due. Safe to call from several
  // threads (the transactions serialise); throws StoreError when the storage fails.
  void Advance(std::int64_t now);

 private:
  // Returns the next moment this ticket needs a step.
  std::int64_t AdvanceTicket(const DrawTicketSettings& ticket, std::int64_t now);

  const Services& s_;
  std::atomic<std::int64_t> nextDue_{std::numeric_limits<std::int64_t>::min()};
};

}  // namespace pellumo::server
