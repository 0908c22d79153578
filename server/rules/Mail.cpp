/*
 * Builds mailbox rows and inserts them through the caller's StoreTx; the welcome and prize helpers
 * only choose scenario and text, then hand over to SendMail.
 */
#include "server/rules/Mail.h"

namespace pellumo::server {

void SendMail(StoreTx& tx, int user_id, MailScenario scenario, std::string subject, std::string content,
              std::int64_t now) {
  MessageRow message;
  message.user_id = user_id;
  message.subject = std::move(subject);
  message.content = std::move(content);
  message.scenario_id = static_cast<int>(scenario);
  message.time_stamps = now;
  tx.InsertMessage(message);
}

void SendWelcomeMail(StoreTx& tx, const MailSettings& settings, int user_id, std::int64_t now) {
  SendMail(tx, user_id, MailScenario::WELCOME, settings.welcome_subject, settings.welcome_content, now);
}

void SendPrizeMail(StoreTx& tx, int user_id, const std::string& prize_text, std::int64_t now) {
  // The text goes in as given, before the full stop: "$5" reads "Congratulations! You won $5."
  SendMail(tx, user_id, MailScenario::PRIZE, "You won a prize!", "Congratulations! You won " + prize_text + ".", now);
}

}  // namespace pellumo::server
