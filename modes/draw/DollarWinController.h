#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/wire/DrawRecords.h"

namespace pellumo {

// The dollar draw's data and flow for the whole run: the tickets of the last list answer, the
// last detail received, the winners' ticker lines (fetched once), and the shared one-second
// countdown (real time) that runs from the first list answer until the list screen is closed.
// Results reach the draw screens through RENDER_DOLLAR_ITEM (a ticket's entry and the detail's
// countdown), FRESH_BET_DETAIL (the detail of that ticket) and SCENIC_LANTERN (the ticker) on
// the global bus, each with the ticket (DollarWinItemData) but the last.
//
// Server refusals leave the data as they were (the pipeline shows its alert). Main thread only.
class DollarWinController {
 public:
  static DollarWinController& Instance();

  wire::DollarWin data;                         // the tickets of the last list answer
  std::optional<wire::DollarWinDetail> detailData;  // the latest detail, of whichever ticket
  std::vector<std::string> winnerList;          // ticker lines; loaded once per run
  int betSuccessCoin = 0;                       // the stake being sent; 0: no success message due

  // The hub's entry: the list (which shows the list screen) and the winners' lines.
  void OpenDollarWinPanel();
  // Stops the countdown and asks for the list again.
  void ReqDollarWinList();
  // Asks for the winners' lines unless they are loaded.
  void ReqWinnerList();
  void OnGetDollarWinList(const wire::DollarWin& list);
  void GetWinnerList(const wire::DollarWinnerList& list);
  void ReqDollarWinDetailData(int id, int period);
  void GetDollarWinDetailData(const wire::DollarWinDetail& detail);

  // The ticket with `id`, else the first ticket; null only while the list is empty.
  const wire::DollarWinItemData* GetDataById(int id) const;
  // That ticket's three stakes (empty without tickets).
  std::vector<int> GetBetList(int id) const;
  const std::vector<wire::DollarWinItemData>& GetList() const { return data.list; }
  // The latest detail (of any ticket; the id is not used), or null before the first.
  const wire::DollarWinDetail* GetDetailData(int id) const;
  // winnerList[index mod count]; "" while there are no lines.
  std::string GetWinnerByIndex(int index) const;

  // The stake dialog's outcome: choiceIndex < 0 closes it (the detail shows); 0 to 2 stakes that
  // size, or opens the not-enough-coins dialog when the cached balance is below it.
  void Bet(int id, int choiceIndex);
  // Replaces the ticket with the same id.
  void UpdateData(const wire::DollarWinItemData& ticket);
  // Hides the stake dialog, shows the ticket's detail (or refreshes it), then the stake-success
  // message when one is due.
  void UpdateBetListItemData(const wire::DollarWinItemData& ticket);
  // Marks the win of ticket `id` withdrawn.
  void UpdateWithDraw(int id);
  // One countdown tick.
  void UpdateCD();
  // Stops the countdown and hides the list screen.
  void ClosePanel();

  // After a draw: moves the ticket on to its next period (DOLLAR_WIN_CONTINUE).
  void Continue(int id);
  // Withdraws the ticket's win to `paypalAccount` (DOLLAR_WIN_WITH_DRAW); `onSubmitted` runs on
  // success, before the confirmation alert.
  void WithDraw(const wire::DollarWinItemData& ticket, const std::string& paypalAccount, const std::string& facebookId,
                std::function<void()> onSubmitted);

  bool countdownRunning() const;

 private:
  void OnBetAnswer(const wire::DollarWinItemData& ticket);
  void OnContinueAnswer(const wire::DollarWinItemData& ticket);
  void StartCountdown();
  void StopCountdown();
  wire::DollarWinItemData* Find(int id);
};

}  // namespace pellumo
