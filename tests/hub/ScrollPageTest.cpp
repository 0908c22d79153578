// The hub's banner pager with one, two and three of its pages shown: wherever it comes to rest,
// a page it shows fills the viewport, and every shown page comes round in turn.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "engine/widgets/ScrollView.h"
#include "hub/ScrollPage.h"
#include "tests/support/HubFixture.h"

namespace hubtest {
namespace {

// A pager shaped like the hub's: a 700-wide viewport over a strip sized for all three pages,
// whose pages stand at 0, 700 and 1400 before the pager lays them out.
Json PagerTree() {
  auto page = [](const char* name, float x) {
    return Json{{"name", name},
                {"rect", {{"anchor", "left"}, {"pivot", {0, 0.5}}, {"pos", {x, 0}}, {"size", {700, 200}}}},
                {"components", Json::array({{{"type", "Image"}, {"sprite", "Texture/white"}}})}};
  };
  auto dot = [](const char* name) {
    return Json{{"name", name}, {"components", Json::array({{{"type", "Image"}, {"sprite", "Texture/pager_dot_off"}}})}};
  };
  return Json{
      {"name", "Pager"},
      {"children",
       Json::array(
           {{{"name", "Banner"},
             {"rect", {{"size", {700, 200}}}},
             {"components",
              Json::array({{{"type", "ScrollView"}, {"content", "Banner/Viewport/Content"}, {"viewport", "Banner/Viewport"},
                            {"horizontal", true}, {"vertical", false}, {"inertia", false}},
                           {{"type", "ScrollPage"}, {"freeCoinsPage", "Banner/Viewport/Content/FreeCoins"},
                            {"offerWallPage", "Banner/Viewport/Content/OfferWall"},
                            {"dollarDrawPage", "Banner/Viewport/Content/DollarDraw"}, {"dots", "Dots"}}})},
             {"children",
              Json::array({{{"name", "Viewport"},
                            {"rect", {{"anchor", "stretch"}}},
                            {"components", Json::array({{{"type", "Image"}, {"sprite", "Texture/white"}, {"color", "#FFFFFF01"}},
                                                        {{"type", "RectMask"}}})},
                            {"children",
                             Json::array({{{"name", "Content"},
                                           {"rect", {{"anchor", "left-stretch"}, {"pivot", {0, 0.5}}, {"size", {2100, 0}}}},
                                           {"children", Json::array({page("FreeCoins", 0), page("OfferWall", 700),
                                                                     page("DollarDraw", 1400)})}}})}}})}},
            {{"name", "Dots"}, {"children", Json::array({dot("D0"), dot("D1"), dot("D2")})}}})}};
}

class ScrollPageTest : public HubFixture {
 protected:
  void SetUp() override {
    HubFixture::SetUp();
    StartServer();
    ASSERT_TRUE(Launch());
    root_ = BootOnUi(PagerTree());
    ASSERT_NE(root_, nullptr);
    pager_ = root_->Find("Banner")->GetComponent<pellumo::ScrollPage>();
    scroll_ = root_->Find("Banner")->GetComponent<engine::ScrollView>();
    ASSERT_NE(pager_, nullptr);
  }

  void Show(int freeCoins, int offerWall, int dollarDraw) {
    http().AdBannerConfig()->showAdBanner = freeCoins;
    http().AdBannerConfig()->showFyberOfferWall = offerWall;
    http().AdBannerConfig()->showDollarWin = dollarDraw;
    config().dollar_win_status = dollarDraw;
    pager_->Refresh();
  }

  // The shown page whose left edge stands on the viewport's, or "" when the viewport shows a gap.
  std::string PageAtRest() {
    engine::Node* viewport = root_->Find("Banner/Viewport");
    float left = viewport->TransformPoint({viewport->rect().x, 0}).x;
    for (const char* name : {"FreeCoins", "OfferWall", "DollarDraw"}) {
      engine::Node* page = viewport->Find(std::string("Content/") + name);
      if (page->activeSelf() && std::fabs(page->TransformPoint({page->rect().x, 0}).x - left) < 1.0f) return name;
    }
    return "";
  }

  // Waits until the strip has glided to its target (the automatic advance may move it on).
  bool Rest() {
    return driver_->RunUntil([this] { return std::fabs(scroll_->horizontalNormalizedPosition() - pager_->targethorizontal()) < 1e-4f; }, 20);
  }

  int FullDot() {
    for (int i = 0; i < 3; ++i)
      if (root_->Find("Dots/D" + std::to_string(i))->GetComponent<engine::Image>()->spriteName() == "Texture/pager_dot_on") return i;
    return -1;
  }

  engine::Node* root_ = nullptr;
  pellumo::ScrollPage* pager_ = nullptr;
  engine::ScrollView* scroll_ = nullptr;
};

TEST_F(ScrollPageTest, EveryRestingPlaceShowsAShownPageAndEachComesRound) {
  struct Case {
    int freeCoins, offerWall, dollarDraw;
    std::vector<std::string> pages;  // in the order the strip shows them
  } cases[] = {
      {0, 1, 0, {"OfferWall"}},
      {1, 0, 0, {"FreeCoins"}},
      {1, 1, 0, {"FreeCoins", "OfferWall"}},
      {0, 1, 1, {"OfferWall", "DollarDraw"}},
      {1, 1, 1, {"FreeCoins", "OfferWall", "DollarDraw"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages.size()) + " page(s), first " + c.pages.front());
    Show(c.freeCoins, c.offerWall, c.dollarDraw);
    ASSERT_EQ(pager_->len(), static_cast<int>(c.pages.size()));
    std::set<std::string> seen;
    // The automatic advance moves on a page every 5 s; each stop is checked once the strip rests.
    for (int step = 0; step <= pager_->len(); ++step) {
      ASSERT_TRUE(Rest());
      int shown = pager_->currentPageIndex() % pager_->len();
      EXPECT_EQ(PageAtRest(), c.pages[shown]) << "at rest on page " << shown;
      EXPECT_EQ(FullDot(), shown) << "the full dot names the page shown";
      seen.insert(PageAtRest());
      int before = pager_->currentPageIndex();
      ASSERT_TRUE(driver_->RunUntil([&] { return pager_->currentPageIndex() != before; }, 20));
    }
    EXPECT_EQ(seen.size(), c.pages.size()) << "every shown page comes round";
    EXPECT_FLOAT_EQ(root_->Find("Banner/Viewport/Content")->rect().width, 700.0f * c.pages.size())
        << "the strip is as wide as its shown pages";
  }
}

}  // namespace
}  // namespace hubtest
