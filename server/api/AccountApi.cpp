// REGISTER, CONFIG, LOGIN, USERSTATUS, APP_REPORT and MESSAGE.
#include "server/api/Services.h"
#include "server/battle/DanRules.h"
#include "server/rules/Mail.h"
#include "server/rules/Random.h"

namespace pellumo::server {

using wire::CmdEnum;
using wire::ErrorCode;
using Auth = CommandTable::Auth;

// Every handler captures `s` by reference and stays in the table after this function returns, so
// the Services object has to live as long as the table does. Checks that need only the form run
// before the store is opened; whatever depends on the stored player runs inside InWrite or InRead.
void RegisterAccountCommands(CommandTable& table, const Services& s) {
  table.Add<wire::RegisterForm>(CmdEnum::REGISTER, Auth::DEVICE,
                                [&s](RequestContext& ctx, const wire::RegisterForm& form) -> Result<wire::RegisterData> {
    if (auto bad = CheckLength(form.device_id, "device_id", 1, 128)) return *bad;
    // The device id alone picks the account below, and a known device is handed a new token for
    // it, so this check has to pass before the store is touched.
    if (!s.tk.Verify(form.device_id, ctx.http->Header("tk")))
      return Fail(ErrorCode::UNAUTHORIZED, "This device could not be verified.");
    const std::string token = RandomHexToken(32);
    // Only the hash goes to the store; the plain token leaves in the answer. It cannot be read
    // back later, so a device that registers again has to be given a new one.
    const std::string hash = Sha256(token);
    return InWrite<wire::RegisterData>(s.store, [&](StoreTx& tx) -> Result<wire::RegisterData> {
      wire::RegisterData data;
      data.token = token;
      // A known device gets its old account back instead of a second one: the token hash is
      // replaced, the balance and the rest of the player row are left alone, and no welcome mail
      // is sent.
      if (const auto existing = tx.FindUserByDevice(form.device_id)) {
        tx.SetTokenHash(*existing, hash);
        data.user_id = *existing;
        data.is_new = 0;
        return data;
      }
      PlayerRow p;
      p.device_id = form.device_id;
      p.created_at = ctx.now;
      p.coin = s.config.player.start_coin;
      p.prop = s.config.player.start_prop;
      p.energy = s.config.player.start_energy;
      p.energy_ts = ctx.now;
      p.dan = DanRules::Start().dan;
      p.star = DanRules::Start().star;
      // The row is created before it is complete, because the default name needs the id the store
      // hands out: prefix "Player" and id 42 give "Player42". The SavePlayer below writes the
      // fields set after this call; without it the name and gift_day would be lost.
      const int id = tx.CreateUser(p, hash);
      p.user_id = id;
      p.user_name = s.config.player.name_prefix + std::to_string(id);
      p.gift_day = s.Today(ctx.now);
      tx.SavePlayer(p);
      SendWelcomeMail(tx, s.config.mail, id, ctx.now);
      data.user_id = id;
      data.is_new = 1;
      return data;
    });
  });

  table.Add<wire::RegisterForm>(CmdEnum::CONFIG, Auth::PLAYER,
                                [&s](RequestContext& ctx, const wire::RegisterForm&) -> Result<wire::ConfigData> {
    return InRead<wire::ConfigData>(s.store, [&](StoreTx& tx) -> Result<wire::ConfigData> {
      auto p = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!p) return p.failure();
      return s.ConfigView(tx, p.value(), ctx.now);
    });
  });

  table.Add<wire::LoginForm>(CmdEnum::LOGIN, Auth::PLAYER,
                             [&s](RequestContext& ctx, const wire::LoginForm& form) -> Result<wire::LoginData> {
    // The pairs hold pointers into the form, so no text is copied. A minimum of 0 lets absent
    // fields through; the first one that is too long ends the command with its own name in the
    // error.
    for (const auto& [value, name] : {std::pair{&form.facebook_email, "facebook_email"},
                                      std::pair{&form.facebook_nickname, "facebook_nickname"},
                                      std::pair{&form.apple_user_id, "apple_user_id"},
                                      std::pair{&form.apple_user_name, "apple_user_name"},
                                      std::pair{&form.apple_user_email, "apple_user_email"},
                                      std::pair{&form.os_version, "os_version"}})
      if (auto bad = CheckLength(*value, name, 0, 256)) return *bad;
    if (auto bad = CheckLength(form.facebook_avatar, "facebook_avatar", 0, 2048)) return *bad;
    // 0 is valid and means that this request carries no Facebook login, so in effect only negative
    // ids are refused.
    if (auto bad = CheckRange(form.facebook_id, "facebook_id", 0, INT64_MAX)) return *bad;
    return InWrite<wire::LoginData>(s.store, [&](StoreTx& tx) -> Result<wire::LoginData> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      PlayerRow& p = loaded.value();
      // The e-mail is overwritten even when the form's is empty, while name and avatar keep their
      // stored value then. The id saved here is the one CASH_OUT and DOLLAR_WIN_WITH_DRAW later
      // compare with whatapp_account.
      if (form.facebook_id != 0) {
        p.facebook_id = form.facebook_id;
        p.facebook_email = form.facebook_email;
        if (!form.facebook_nickname.empty()) p.user_name = form.facebook_nickname;
        if (!form.facebook_avatar.empty()) p.avatar = form.facebook_avatar;
      }
      // One request may carry both logins. The Facebook side then decides the name: with a nonzero
      // facebook_id and an empty nickname, the stored name stays even if an Apple name was sent.
      if (!form.apple_user_id.empty()) {
        p.apple_user_id = form.apple_user_id;
        p.apple_user_email = form.apple_user_email;
        if (form.facebook_id == 0 && !form.apple_user_name.empty()) p.user_name = form.apple_user_name;
      }
      tx.SavePlayer(p);
      wire::LoginData data;
      data.coin = p.coin;
      // Cash is counted in hundredths: 12,345 coins at a rate of 10,000 give 123, the remainder
      // being dropped. The product is formed in long long because coin * 100 leaves the 32-bit
      // range above about 21 million coins. The rate must not be 0.
      data.cash = static_cast<int>(static_cast<long long>(p.coin) * 100 / s.config.rate.rate);
      return data;
    });
  });

  table.Add<wire::SendForm>(CmdEnum::USERSTATUS, Auth::PLAYER,
                            [&s](RequestContext& ctx, const wire::SendForm&) -> Result<wire::UserStatusInfo> {
    return InRead<wire::UserStatusInfo>(s.store, [&](StoreTx& tx) -> Result<wire::UserStatusInfo> {
      wire::UserStatusInfo info;
      // Listing changes nothing: the tasks stay pending and the messages unread, so a repeated
      // poll reports them again until another command settles them.
      for (const auto& task : tx.PendingOfferTasks(ctx.user_id))
        info.fyber_offer_wall_reward.push_back({task.transaction_id, task.amount, task.platform_id});
      info.message_count = tx.CountUnreadMessages(ctx.user_id);
      return info;
    });
  });

  table.Add<wire::AppReportForm>(CmdEnum::APP_REPORT, Auth::PLAYER,
                                 [&s](RequestContext& ctx, const wire::AppReportForm& form) -> Result<wire::EmptyData> {
    if (auto bad = CheckLength(form.referrer, "referrer", 0, 2048)) return *bad;
    return InWrite<wire::EmptyData>(s.store, [&](StoreTx& tx) -> Result<wire::EmptyData> {
      auto loaded = s.LoadPlayer(tx, ctx.user_id, ctx.now);
      if (!loaded) return loaded.failure();
      // The install referrer is reported once, after registration; keep the first one.
      if (loaded.value().referrer.empty() && !form.referrer.empty()) {
        loaded.value().referrer = form.referrer;
        tx.SavePlayer(loaded.value());
      }
      // A repeated or empty report gets the same successful answer as the first one; it just
      // writes nothing.
      return wire::EmptyData{};
    });
  });

  table.Add<wire::MessageForm>(CmdEnum::MESSAGE, Auth::PLAYER,
                               [&s](RequestContext& ctx, const wire::MessageForm& form) -> Result<wire::MessageData> {
    // page_name is a page number counted from 1. The two upper bounds also keep the list offset
    // small: at most 99,999 * 50 = 4,999,950.
    if (auto bad = CheckRange(form.page_name, "page_name", 1, 100000)) return *bad;
    if (auto bad = CheckRange(form.page_size, "page_size", 1, 50)) return *bad;
    // A list that needs a write transaction, since it also marks mail as read. That call takes the
    // player and no page, and it comes after the listing.
    return InWrite<wire::MessageData>(s.store, [&](StoreTx& tx) -> Result<wire::MessageData> {
      wire::MessageData data;
      // Page 3 at 20 a page skips (3 - 1) * 20 = 40 messages. A page past the end gives an empty
      // list, not an error.
      for (const auto& m : tx.ListMessages(ctx.user_id, (form.page_name - 1) * form.page_size, form.page_size))
        data.list.push_back({m.user_id, m.subject, m.content, m.scenario_id, m.time_stamps});
      // Opening the mail reads it: the hub's red point goes off.
      tx.MarkMessagesRead(ctx.user_id);
      return data;
    });
  });
}

}  // namespace pellumo::server
