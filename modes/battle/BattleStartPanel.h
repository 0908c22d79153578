#pragma once

#include <string>

#include "core/panels/AppModule.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace pellumo {

class DanComponent;

// The battle start screen: the player's rank, the free match (paid for by a rewarded video, a
// few a day: "(left/total)") and the gold match (a coin fee chosen in BattleChooseGoldScenePanel),
// each with a count of players in its queue, and the rules, the leaderboard and the way back to
// the hub. The gold card takes touches only where its picture is drawn.
//
// Template (UI/BattleStartPanel): Header/CloseBtn, Header/HelpBtn, RankCard/Dan (DanComponent),
// RankCard/RankBtn, FreeCard (the watch button) with Counter and Players, GoldCard (the match
// button) with Players.
class BattleStartPanel : public AppModule {
 public:
  const std::string& freePlayersText() const { return freePlayers_; }
  const std::string& goldPlayersText() const { return goldPlayers_; }

 protected:
  void OnAwake() override;
  void OnShow() override;
  void OnHide() override;

 private:
  void Render();
  void RenderCounter();
  void OnWatchClick();
  void OnMatchClick();
  void OnCloseClick();
  void OnAdDisplaySuccess(const BaseEvent& evt);

  engine::Button* closeBtn_ = nullptr;
  engine::Button* helpBtn_ = nullptr;
  engine::Button* rankBtn_ = nullptr;
  engine::Button* watchBtn_ = nullptr;
  engine::Button* matchBtn_ = nullptr;
  engine::Text* counterText_ = nullptr;
  engine::Text* freePlayersText_ = nullptr;
  engine::Text* goldPlayersText_ = nullptr;
  DanComponent* dan_ = nullptr;
  std::string freePlayers_;
  std::string goldPlayers_;
};

}  // namespace pellumo
