// The dollar draw commands: the tickets, the winners' ticker, a period's detail, a stake, moving
// on after a draw, and a won prize's withdrawal. Their answers go to the handler the caller gives.

#include "protocol/AnswerReader.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {

// A result handler reading the answer record `Answer` and giving its data to `handler`.
template <class Answer, class T>
HttpManager::ResultHandler Deliver(CmdEnum cmd, HttpManager::DrawHandler<T> handler,
                                   HttpManager::DrawHandler<T> first = nullptr) {
  // The command and both handlers are owned by the returned lambda, so it does not depend on the
  // locals of the Request method that built it.
  return [cmd, handler = std::move(handler), first = std::move(first)](const std::string& answer) {
    auto read = ReadAnswer<Answer>(answer, cmd);
    // With an unreadable answer neither handler is called, so a caller must not count on its
    // handler to learn of a failure.
    if (!read) return false;
    // The internal handler runs before the caller's, so shared state is already updated when the
    // caller's code looks at it. Either one may be empty and is then skipped.
    if (first) first(read->data);
    if (handler) handler(read->data);
    return true;
  };
}

}  // namespace

void HttpManager::RequestDollarWinList(DrawHandler<wire::DollarWin> onList) {
  // The null record becomes a bare SendForm, so only the stamped fields are sent.
  Post(CmdEnum::GET_DOLLAR_WIN_LIST, nullptr,
       Deliver<wire::DollarWinData>(CmdEnum::GET_DOLLAR_WIN_LIST, std::move(onList)), false);
}

void HttpManager::RequestDollarWinnerList(DrawHandler<wire::DollarWinnerList> onList) {
  Post(CmdEnum::GET_DOLLAR_WINNER_LIST, nullptr,
       Deliver<wire::DollarWinnerListData>(CmdEnum::GET_DOLLAR_WINNER_LIST, std::move(onList)), true);
}

void HttpManager::RequestDollarWinDetail(int tickets_id, int period, DrawHandler<wire::DollarWinDetail> onDetail) {
  wire::GetDollarWinDetailSendForm form;
  form.tickets_id = tickets_id;
  form.period = period;
  Post(CmdEnum::GET_DOLLAR_WIN_DETAIL, std::move(form),
       Deliver<wire::DollarWinDetailData>(CmdEnum::GET_DOLLAR_WIN_DETAIL, std::move(onDetail)), true);
}

void HttpManager::RequestBetDollarWin(int tickets_id, int coin, DrawHandler<wire::DollarWinItemData> onTicket) {
  wire::BetDollarWinSendForm form;
  form.tickets_id = tickets_id;
  form.coin = coin;
  // Passed to Deliver as `first`, so the cached balance and UPDATE_COIN come before onTicket. The
  // balance is replaced by the answer's coin, not lowered by the stake: with 500 cached, a stake
  // of 100 and an answer of 400, the 400 is stored as it came. The captured manager must still
  // exist when the answer arrives.
  HttpManager::DrawHandler<wire::DollarWinItemData> balance = [this](const wire::DollarWinItemData& ticket) {
    if (wire::ConfigData* config = ConfigData()) config->coin = ticket.coin;
    DispatchEvent(EventType::UPDATE_COIN);
  };
  Post(CmdEnum::BET_DOLLAR_WIN, std::move(form),
       Deliver<wire::BetDollarWinData>(CmdEnum::BET_DOLLAR_WIN, std::move(onTicket), std::move(balance)), true);
}

// No balance handler is given here, unlike for a stake, so the cached coins stay as they are.
void HttpManager::RequestDollarWinContinue(int tickets_id, DrawHandler<wire::DollarWinItemData> onTicket) {
  wire::DollarWinContinueSendForm form;
  form.tickets_id = tickets_id;
  Post(CmdEnum::DOLLAR_WIN_CONTINUE, std::move(form),
       Deliver<wire::DollarWinContinueData>(CmdEnum::DOLLAR_WIN_CONTINUE, std::move(onTicket)), true);
}

void HttpManager::RequestDollarWinWithDraw(int win_id, std::string_view paypal_account, std::string_view facebook_id,
                                           DrawHandler<wire::DollarWinWithDraw> onSubmitted) {
  wire::DollarWinWithDrawSendForm form;
  form.win_id = win_id;
  form.withdraw_type = 2;
  form.paypal_account = std::string(paypal_account);
  // The facebook_id text travels in the whatapp_account field, the one RequestCashOut fills from
  // its socialId.
  form.whatapp_account = std::string(facebook_id);
  form.package_name = settings().packageName;
  form.app_id = 2;
  Post(CmdEnum::DOLLAR_WIN_WITH_DRAW, std::move(form),
       Deliver<wire::DollarWinWithDrawData>(CmdEnum::DOLLAR_WIN_WITH_DRAW, std::move(onSubmitted)), true);
}

}  // namespace pellumo
