// The player's mailbox: a welcome message at registration, and one message for every withdrawal
// or prize (the withdrawal and draw commands call these when they are served).
#pragma once

#include "server/rules/GameConfig.h"
#include "server/store/Store.h"

#include <string>

namespace pellumo::server {

enum class MailScenario : int { WELCOME = 1, WITHDRAWAL = 2, PRIZE = 3 };

void SendMail(StoreTx& tx, int user_id, MailScenario scenario, std::string subject, std::string content,
              std::int64_t now);

void SendWelcomeMail(StoreTx& tx, const MailSettings& settings, int user_id, std::int64_t now);

// "Your withdrawal of $5.00 is under review." and the like; `amount_text` is shown as given.
void SendWithdrawalMail(StoreTx& tx, int user_id, const std::string& amount_text, std::int64_t now);
void SendPrizeMail(StoreTx& tx, int user_id, const std::string& prize_text, std::int64_t now);

}  // namespace pellumo::server
