/*
 * Checks how ModuleManager creates, shows, stacks and hides panels, and how a panel can stay
 * hidden until the server has answered its command. Two small panel classes are registered for
 * existing module types: one counts its hooks and waits for an answer, the other opens as a
 * dialog. A Show with its third argument true starts the wait, and the tests then play the server
 * by dispatching SERVER_RETURN on the HTTP dispatcher. Whether the panel appears depends on the
 * command and the success flag in that event. SHOW and HIDE events from the manager itself reveal
 * the order in which things happened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CoreFixture.h"
#include "core/bus/HttpEvents.h"
#include "core/bus/EventDispatcher.h"
#include "core/panels/ModuleManager.h"
#include "engine/base/Signal.h"
#include "core/bus/ServerReturn.h"

using pellumo::AppModule;
using pellumo::CmdEnum;
using pellumo::EventType;
using pellumo::ModuleManager;
using pellumo::ModuleType;
using pellumo::ServerReturn;

namespace {

// A panel that waits for SHOP_CONFIG, counting its hooks and the commands it sends. Through its
// listener set it hears QUIZ while it waits or shows, and `poke` while it shows.
class WaitingPanel : public AppModule {
 public:
  int awakes = 0, shows = 0, hides = 0, sends = 0;
  int heard = 0, poked = 0;
  engine::Signal<> poke;
  // Gives an empty text when DataAs finds no string, so a test can compare the result without
  // checking for null.
  std::string DataText() const {
    const std::string* s = DataAs<std::string>();
    return s ? *s : "";
  }

 protected:
  void OnAwake() override {
    ++awakes;
    // Names the command whose answer this panel waits for: an answer to SIGN_CONFIG leaves it
    // hidden, one to SHOP_CONFIG shows it.
    cmdEnum = CmdEnum::SHOP_CONFIG;
  }
  void OnShow() override {
    ++shows;
    // Connects anew on each show and relies on the hide in between to release the set. Otherwise a
    // second show would leave two callbacks, and one Invoke would add 2 to poked.
    listeners.Connect(poke, [this] { ++poked; });
  }
  void OnHide() override { ++hides; }
  // Runs for each Show that waits, which is why sends follows the number of such calls. The base
  // version is called first so that its own listening stays in place.
  void AddEventListener() override {
    AppModule::AddEventListener();
    // Lambdas cannot be compared with one another, so the key `this` is what gives the listener an
    // identity.
    listeners.Listen(pellumo::GlobalDispatcher::Instance(), EventType::QUIZ,
                     pellumo::EventListener::Keyed(this, [this](const pellumo::BaseEvent&) { ++heard; }));
    ++sends;
  }
};

class DialogPanel : public AppModule {
 protected:
  // The flag makes the panel grow in and shrink out through baseUI, which the dialog test below
  // measures.
  void OnAwake() override { isDialog = true; }
};

class ModuleManagerTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    // RegisterPanel is called on the class and not on an instance, so it can come before the base
    // SetUp.
    ModuleManager::RegisterPanel<WaitingPanel>(ModuleType::ShopPanel);
    ModuleManager::RegisterPanel<DialogPanel>(ModuleType::RewardAlertPanel);
    CoreFixture::SetUp();
  }
  WaitingPanel* Shop() { return ModuleManager::Instance().Get<WaitingPanel>(ModuleType::ShopPanel); }
  // Stands in for the server. The dispatch reaches its listeners before it returns, so tests check
  // the panel right after the call without running a frame.
  void Answer(CmdEnum cmd, bool ok) {
    pellumo::HttpEvents().DispatchEvent(EventType::SERVER_RETURN, ServerReturn{cmd, ok});
  }
  std::vector<std::string> ShownEvents;
};

TEST_F(ModuleManagerTest, ShowingAVisiblePanelKeepsItsDataButBringsItToTheFront) {
  auto& mm = ModuleManager::Instance();
  mm.Show(ModuleType::ShopPanel, std::string("first"));
  ASSERT_NE(Shop(), nullptr);
  EXPECT_EQ(Shop()->awakes, 1);
  EXPECT_TRUE(mm.ModuleIsShow(ModuleType::ShopPanel));
  mm.Show(ModuleType::SignPanel);
  // The shop is second from the top. With five siblings, for example, its index is 3, and 3 + 1
  // equals 5 - 1.
  EXPECT_EQ(Shop()->node()->siblingIndex() + 1, static_cast<int>(Shop()->node()->parent()->childCount()) - 1);
  mm.Show(ModuleType::ShopPanel, std::string("second"));
  // The second payload is dropped because the panel was already visible. To give it new data, it
  // has to be hidden first.
  EXPECT_EQ(Shop()->DataText(), "first");
  EXPECT_EQ(Shop()->shows, 1) << "OnShow is not called again";
  EXPECT_EQ(Shop()->node(), Shop()->node()->parent()->children().back().get()) << "but the panel is on top";
}

TEST_F(ModuleManagerTest, AnAlertThatIsUpStaysAboveAScreenOpenedAfterItButTheLoadingCover) {
  auto& mm = ModuleManager::Instance();
  mm.Show(ModuleType::AlertPanel, std::string("The server had a problem."));
  ASSERT_TRUE(mm.ModuleIsShow(ModuleType::AlertPanel));
  // Finds the top panel through the parent that the panels share. This still works after the alert
  // is hidden, since hiding keeps its node.
  auto top = [&] { return mm.GetModule(ModuleType::AlertPanel)->node()->parent()->children().back().get(); };
  mm.Show(ModuleType::ShopPanel);
  // The shop was shown later, so the manager had to lift the alert above it again.
  EXPECT_EQ(top(), mm.GetModule(ModuleType::AlertPanel)->node()) << "the screen opened after it buried the alert";
  // The loading cover is the exception and does go above a visible alert.
  mm.Show(ModuleType::LoadingPanel);
  EXPECT_EQ(top(), mm.GetModule(ModuleType::LoadingPanel)->node());
  mm.Hide(ModuleType::LoadingPanel);
  mm.Hide(ModuleType::AlertPanel);
  mm.Show(ModuleType::SignPanel);
  EXPECT_EQ(top(), mm.GetModule(ModuleType::SignPanel)->node()) << "without an alert the newest screen is on top";
}

TEST_F(ModuleManagerTest, HidingANeverShownTypeDoesNothing) {
  auto& mm = ModuleManager::Instance();
  mm.Hide(ModuleType::CashOutPanel);
  EXPECT_FALSE(mm.ModuleIsShow(ModuleType::CashOutPanel));
  // Still null after Hide, so hiding does not create a panel as a side effect.
  EXPECT_EQ(mm.GetModule(ModuleType::CashOutPanel), nullptr);
}

TEST_F(ModuleManagerTest, AWaitingPanelShowsOnlyOnItsOwnSuccessfulAnswer) {
  auto& mm = ModuleManager::Instance();
  std::vector<int> shown;
  mm.AddEventListener(EventType::SHOW, [&](const pellumo::BaseEvent& e) { shown.push_back(static_cast<int>(*e.Get<ModuleType>())); });
  mm.Show(ModuleType::ShopPanel, {}, true);
  // The panel already exists and has sent its command, though it is not visible yet.
  EXPECT_EQ(Shop()->sends, 1);
  EXPECT_FALSE(mm.ModuleIsShow(ModuleType::ShopPanel));
  Answer(CmdEnum::SIGN_CONFIG, true);
  EXPECT_FALSE(mm.ModuleIsShow(ModuleType::ShopPanel)) << "another command's answer is ignored";
  Answer(CmdEnum::SHOP_CONFIG, true);
  EXPECT_TRUE(mm.ModuleIsShow(ModuleType::ShopPanel));
  EXPECT_EQ(shown, (std::vector<int>{static_cast<int>(ModuleType::ShopPanel)}));
  Answer(CmdEnum::SHOP_CONFIG, true);
  EXPECT_EQ(Shop()->shows, 1) << "a visible panel ignores further answers";
  mm.Hide(ModuleType::ShopPanel);
  EXPECT_FALSE(pellumo::HttpEvents().HasEventListener(EventType::SERVER_RETURN)) << "hiding removes the handler";
}

TEST_F(ModuleManagerTest, AFailedAnswerLeavesThePanelHiddenAndDeaf) {
  auto& mm = ModuleManager::Instance();
  mm.Show(ModuleType::ShopPanel, {}, true);
  // A failure ends the wait and removes the handler, so the success sent next finds nobody
  // listening. Only another Show would start a new wait.
  Answer(CmdEnum::SHOP_CONFIG, false);
  EXPECT_FALSE(mm.ModuleIsShow(ModuleType::ShopPanel));
  EXPECT_FALSE(pellumo::HttpEvents().HasEventListener(EventType::SERVER_RETURN));
  Answer(CmdEnum::SHOP_CONFIG, true);
  EXPECT_FALSE(mm.ModuleIsShow(ModuleType::ShopPanel));
}

TEST_F(ModuleManagerTest, AWaitingPanelShownAgainResendsOnceWithoutDoublingItsListener) {
  auto& mm = ModuleManager::Instance();
  mm.Show(ModuleType::ShopPanel, {}, true);
  mm.Show(ModuleType::ShopPanel, {}, true);
  EXPECT_EQ(Shop()->sends, 2) << "each Show of a waiting panel sends its command";
  // One listener for two sends. With two, a single answer would be handled twice.
  EXPECT_EQ(pellumo::HttpEvents().ListenerCount(EventType::SERVER_RETURN), 1u);
  Answer(CmdEnum::SHOP_CONFIG, true);
  // Both sends get their answer: the first shows the panel, and the second finds it visible and
  // changes nothing.
  Answer(CmdEnum::SHOP_CONFIG, true);
  EXPECT_EQ(Shop()->shows, 1);
}

TEST_F(ModuleManagerTest, APanelDestroyedWhileItWaitsLeavesNoListenerOnTheAnswers) {
  auto& mm = ModuleManager::Instance();
  mm.Show(ModuleType::ShopPanel, {}, true);
  ASSERT_EQ(pellumo::HttpEvents().ListenerCount(EventType::SERVER_RETURN), 1u);
  Shop()->Destroy();
  // Gives the engine a frame to carry out the destruction before the listeners are counted.
  RunFrames(1);
  EXPECT_EQ(pellumo::HttpEvents().ListenerCount(EventType::SERVER_RETURN), 0u)
      << "an answer arriving later would call the destroyed panel";
}

// What a panel adds to its listener set ends when its command fails and on every hide, and a
// second show does not double what the first one added.
TEST_F(ModuleManagerTest, APanelsListenerSetIsReleasedOnHideAndOnAFailedAnswer) {
  auto& mm = ModuleManager::Instance();
  auto& global = pellumo::GlobalDispatcher::Instance();
  auto quiz = [&] { global.DispatchEvent(EventType::QUIZ); };
  mm.Show(ModuleType::ShopPanel, {}, true);
  quiz();
  EXPECT_EQ(Shop()->heard, 1) << "heard while waiting";
  Answer(CmdEnum::SHOP_CONFIG, false);
  quiz();
  EXPECT_EQ(Shop()->heard, 1) << "a failed answer released the set";

  // Waits a second time after the failure. The next QUIZ must raise heard from 1 to 2; a leftover
  // listener from the first wait would make it 3.
  mm.Show(ModuleType::ShopPanel, {}, true);
  Answer(CmdEnum::SHOP_CONFIG, true);
  ASSERT_TRUE(mm.ModuleIsShow(ModuleType::ShopPanel));
  quiz();
  Shop()->poke.Invoke();
  EXPECT_EQ(Shop()->heard, 2);
  EXPECT_EQ(Shop()->poked, 1);
  mm.Hide(ModuleType::ShopPanel);
  quiz();
  Shop()->poke.Invoke();
  EXPECT_EQ(Shop()->heard, 2) << "hidden: the bus listener is gone";
  EXPECT_EQ(Shop()->poked, 1) << "hidden: the signal callback is gone";
  // The panel's listener was the only one for QUIZ, so the bus has none left.
  EXPECT_FALSE(global.HasEventListener(EventType::QUIZ));

  // Without the wait flag the panel shows at once, and OnShow connects poke again. poked goes from
  // 1 to 2 and the signal holds one callback.
  mm.Show(ModuleType::ShopPanel, {}, false);
  Shop()->poke.Invoke();
  EXPECT_EQ(Shop()->poked, 2) << "shown again: once, not twice";
  EXPECT_EQ(Shop()->poke.size(), 1u);
}

TEST_F(ModuleManagerTest, HideAllHidesEverythingButTheHubInFirstShownOrder) {
  auto& mm = ModuleManager::Instance();
  std::vector<int> hidden;
  mm.AddEventListener(EventType::HIDE, [&](const pellumo::BaseEvent& e) { hidden.push_back(static_cast<int>(*e.Get<ModuleType>())); });
  ModuleManager::RegisterPanel<AppModule>(ModuleType::MainPanel);
  mm.Show(ModuleType::SignPanel);
  mm.Show(ModuleType::ShopPanel);
  mm.HideAll();
  EXPECT_EQ(hidden, (std::vector<int>{static_cast<int>(ModuleType::SignPanel), static_cast<int>(ModuleType::ShopPanel)}));
}

// The hub brings up a pending sign-in when the quiz is hidden: a hide during HideAll shows a
// panel for the first time, which grows the list HideAll walks.
TEST_F(ModuleManagerTest, APanelThatAHideShowsForTheFirstTimeDuringHideAllStaysShown) {
  auto& mm = ModuleManager::Instance();
  std::vector<int> hidden;
  // The handler calls Show while HideAll is still running, so the manager is entered again in the
  // middle of its own loop.
  mm.AddEventListener(EventType::HIDE, [&](const pellumo::BaseEvent& e) {
    const ModuleType type = *e.Get<ModuleType>();
    hidden.push_back(static_cast<int>(type));
    if (type == ModuleType::ShopPanel) mm.Show(ModuleType::SignPanel);
  });
  // Four panels fill the order list to its capacity, so the fifth first show moves it.
  for (ModuleType type : {ModuleType::LoadingPanel, ModuleType::RewardAlertPanel, ModuleType::ShopPanel,
                          ModuleType::AlertPanel})
    mm.Show(type);
  // Growing a vector past its capacity invalidates its iterators, so the walk must not hold one
  // across a hide. The sign-in panel joins the list during the third hide and must not be reached
  // by the same walk: four types are recorded, and the fifth stays up.
  mm.HideAll();
  EXPECT_EQ(hidden, (std::vector<int>{static_cast<int>(ModuleType::LoadingPanel),
                                      static_cast<int>(ModuleType::RewardAlertPanel),
                                      static_cast<int>(ModuleType::ShopPanel), static_cast<int>(ModuleType::AlertPanel)}));
  EXPECT_TRUE(mm.ModuleIsShow(ModuleType::SignPanel));
  for (ModuleType type : {ModuleType::LoadingPanel, ModuleType::RewardAlertPanel, ModuleType::ShopPanel,
                          ModuleType::AlertPanel})
    EXPECT_FALSE(mm.ModuleIsShow(type)) << pellumo::ToString(type);
}

TEST_F(ModuleManagerTest, DialogsPopInAndOut) {
  auto& mm = ModuleManager::Instance();
  mm.Show(ModuleType::RewardAlertPanel);
  AppModule* dialog = mm.GetModule(ModuleType::RewardAlertPanel);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->baseUI, nullptr);
  // No frame has run yet, so this is the starting scale. It grows from 0.2 to 1 within the next
  // 0.25 s.
  EXPECT_NEAR(dialog->baseUI->localScale().x, 0.2f, 1e-4);
  RunSeconds(0.25f);
  EXPECT_NEAR(dialog->baseUI->localScale().x, 1.0f, 1e-4);
  mm.Hide(ModuleType::RewardAlertPanel);
  EXPECT_TRUE(dialog->node()->activeSelf()) << "still closing";
  // While the dialog closes, IsHide is already true though its node is still active. Code that
  // asks whether a dialog is open must not go by the node.
  EXPECT_TRUE(dialog->IsHide());
  RunSeconds(0.15f);
  EXPECT_FALSE(dialog->node()->activeSelf());
  EXPECT_NEAR(dialog->baseUI->localScale().x, 0.0f, 1e-4);
}

TEST_F(ModuleManagerTest, AMissingTemplateIsReportedNotACrash) {
  auto& mm = ModuleManager::Instance();
  mm.Show(ModuleType::GoToScorePanel);
  EXPECT_FALSE(mm.ModuleIsShow(ModuleType::GoToScorePanel));
}

}  // namespace
