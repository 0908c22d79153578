// The player's mailbox: a welcome message at registration, one message for every change of a
// withdrawal (rules/ReviewQueue), prizes, and what an operator writes.
#pragma once

#include "server/rules/GameConfig.h"
#include "server/store/Store.h"

#include <string>

namespace pellumo::server {

enum class MailScenario : int { WELCOME = 1, WITHDRAWAL = 2, PRIZE = 3, OPERATOR = 4 };

void SendMail(StoreTx& tx, int user_id, MailScenario scenario, std::string subject, std::string content,
              std::int64_t now);

void SendWelcomeMail(StoreTx& tx, const MailSettings& settings, int user_id, std::int64_t now);

void SendPrizeMail(StoreTx& tx, int user_id, const std::string& prize_text, std::int64_t now);

}  // namespace pellumo::server
