// Answer codes of the game server's envelope (docs/protocol.md has the table with its texts).
#pragma once

namespace pellumo::wire {

enum class ErrorCode : int {
  OK = 0,
  UNAUTHORIZED = 9001,        // no token, unknown token, "tk" mismatch, or another player's user_id
  BAD_BODY = 9002,            // the body does not decipher
  MALFORMED_JSON = 9003,      // the deciphered body is not a JSON object
  INVALID_FIELD = 9004,       // a field of the wrong type, out of range or too long
  BODY_TOO_LARGE = 9005,
  RATE_LIMITED = 9006,
  NOT_AVAILABLE = 9007,       // the command is not served here, or the thing asked for does not exist now
  INTERNAL = 9008,
  REQUEST_EXPIRED = 9009,     // the body's time is too far from the server's clock (a wrong clock or an old capture)
  REPLAYED = 9010,            // a body, or a purchase order id, that the server has already received
  SESSION_REBUILD = 9062,     // the client's game state is out of step; it must rebuild its session
  TEASER_ALREADY_PAID = 9101, // a teaser level that has already been paid to the player
  NOT_ENOUGH_COINS = 9102,
  NOT_ENOUGH_LANTERNS = 9103,
  NOT_ENOUGH_ENERGY = 9104,
  UNKNOWN_PRODUCT = 9105,
  ALREADY_CLAIMED = 9106,     // a second claim of a single-use reward
  LIMIT_REACHED = 9107,       // a limit is used up (a daily one, or a question's removable choices)
  NOT_READY = 9108,           // the reward is not available yet (gift box not ready, not today's sign-in, cool-down)
  ANSWER_TOO_FAST = 9109,     // a quiz choice sooner after the question than the quiz screen allows
};

}  // namespace pellumo::wire
