// BATTLE_MATCH: pays for a match (a free match of the day, or a gold scene's fee) and issues the
// session id that binds a Socket.IO connection to the player's seat.
#pragma once

#include "server/api/Services.h"

namespace pellumo::server {

void RegisterBattleCommands(CommandTable& table, const Services& services);

}  // namespace pellumo::server
