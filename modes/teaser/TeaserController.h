#pragma once

#include <string>

#include "core/bus/BaseEvent.h"
#include "core/bus/ListenerSet.h"
#include "core/state/LevelConfig.h"

namespace pellumo {

// The teaser ladder: which level is being played, opening it, paying for it through the server,
// moving on, selling tips and skips for lanterns, and spacing the gift dialog. The server decides
// every balance; the controller asks and moves on when the answer has arrived (the answers' own
// SERVER_RETURN). State lives for the run only: the server keeps the progress.
class TeaserController {
 public:
  TeaserController();
  static TeaserController& Instance();

  // The last level of the ladder; opening one beyond it shows the level list with LEVELS_OVER.
  static constexpr int kLastLevel = 100;

  // Opens `level` on the level screen (the screen replaces its level object when it shows
  // already). Beyond the last level: the level list and the alert "More Challenge is coming...".
  // A level without a record plays with level 1's texts and reward.
  void ChooseLevel(int level);
  // Leaves the current level: with `isReceive` claims its reward first (doubled when
  // `is_double`), else opens the next level at once (a skip).
  void NextLevel(bool is_double, bool isReceive);
  // After a reward was paid (or refused as paid already, 9101): counts the level for the
  // interstitial, closes the result dialog, opens the next level and, after every
  // teaserGiftGap-th rewarded level of the run, the gift dialog.
  void NextLevelCallback();
  // Shows the tip, buying it first if this level has not had one yet.
  void OpenTipPanel();
  void OpenTipPanelCallback();
  // Skips the current level for teaserPassSpend lanterns.
  void PassLevel();

  std::string GetLevelTitle() const { return currentLevelConfig.title; }
  std::string GetLevelTips() const { return currentLevelConfig.tips; }
  std::string GetLevelConclusion() const { return currentLevelConfig.conclusion; }
  int GetLevelReward() const { return currentLevelConfig.rewards; }

  int level = 0;                   // the level being played (or last played)
  LevelConfig currentLevelConfig;  // the record of `level` (level 1's when it has none)
  bool isGetTip = false;           // a tip was paid for on this level; cleared when a level opens
  int giftLevel = 0;               // rewarded completions of this run, for the gift spacing
  bool isReceive = false;          // the last move on went through the reward command

 private:
  void OnServerReturn(const BaseEvent& evt);

  ListenerSet listeners_;  // the three commands' answers, for the run
};

}  // namespace pellumo
