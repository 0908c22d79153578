/*
 * Runs the sliding side menu: OnShow places the body off screen, slides it in, wires the buttons
 * and draws the current profile and switches. The switch handlers change the stored state first
 * and then redraw from it, so the pictures follow the state and not the tap. Closing slides the
 * body out before hiding the panel, and OnHide decides which ad card comes back from the panels
 * open at that moment.
 */
#include "hub/menu/LeftFloatPanel.h"

#include <cmath>

#include "core/boot/Debug.h"
#include "core/boot/GamesManager.h"
#include "core/hostcalls/AdName.h"
#include "core/hostcalls/AdType.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "core/panels/PopMessageUtil.h"
#include "core/state/AppSettings.h"
#include "core/state/PlayerStateManager.h"
#include "core/util/CommonUtil.h"
#include "core/util/SoundManager.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"
#include "engine/widgets/Button.h"
#include "host/AdMananger.h"
#include "protocol/HttpManager.h"

namespace pellumo {

namespace {
constexpr const char* kNoPage = "Coming soon!";

// An empty address brings up a short message in place of a page, so the button still answers the
// tap.
void OpenPage(const std::string& url) {
  if (url.empty()) {
    PopMessageUtil::Instance().ShowSimpleItem(kNoPage, POPTYPE::normal, 1.5f);
    return;
  }
  CommonUtil::OpenURL(url);
}
}  // namespace

// Two right and one wrong give 66.67, rounded to "67%". The early return leaves the divisor at 1
// or more, and a negative failure count is taken as 0. Adding as doubles keeps two large counts
// from overflowing an int.
std::string LeftFloatPanel::SuccessRate(int success, int failed) {
  if (success <= 0) return "0%";
  const double rate = 100.0 * success / (static_cast<double>(success) + (failed > 0 ? failed : 0));
  return std::to_string(static_cast<long long>(std::lround(rate))) + "%";
}

void LeftFloatPanel::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("body", body_);
  reader.ReadRef("closeBtn", closeBtn_);
  reader.ReadRef("soundBtn", soundBtn_);
  reader.ReadRef("shockBtn", shockBtn_);
  reader.ReadRef("loginBtn", loginBtn_);
  reader.ReadRef("withdrawBtn", withdrawBtn_);
  reader.ReadRef("contactBtn", contactBtn_);
  reader.ReadRef("rulesBtn", rulesBtn_);
  reader.ReadRef("privacyBtn", privacyBtn_);
  reader.ReadRef("versionBtn", versionBtn_);
  reader.ReadRef("nameText", nameText_);
  reader.ReadRef("rateText", rateText_);
  reader.ReadRef("versionText", versionText_);
  reader.ReadRef("soundImage", soundImage_);
  reader.ReadRef("shockImage", shockImage_);
}

void LeftFloatPanel::OnAwake() {
  AppModule::OnAwake();
  if (!body_ || !closeBtn_ || !soundBtn_ || !shockBtn_ || !loginBtn_ || !withdrawBtn_ || !contactBtn_ || !rulesBtn_ ||
      !privacyBtn_ || !versionBtn_ || !nameText_ || !rateText_ || !versionText_ || !soundImage_ || !shockImage_)
    Debug::LogError("LeftFloatPanel on " + node()->Path() + ": a template field is missing (see LeftFloatPanel.h)");
}

void LeftFloatPanel::OnShow() {
  AppModule::OnShow();
  if (!body_ || !versionText_) return;
  // Both fields carry over from the previous opening. A closing_ left true would make OnClose
  // ignore every tap, and an old tap count would keep the third tap from being recognised.
  clickVersion = 0;
  closing_ = false;
  // The body starts at the hidden position on each opening, whatever position the last slide left
  // it in; only x changes, so the template's height is kept.
  body_->SetAnchoredPosition({kHiddenX, body_->anchoredPosition().y});
  engine::tween::MoveX(body_, 0, kSlideSeconds);

  listeners.OnClick(closeBtn_, [this] { OnClose(); });
  listeners.OnClick(soundBtn_, [this] { OnSound(); });
  listeners.OnClick(shockBtn_, [this] { OnShock(); });
  listeners.OnClick(loginBtn_, [this] { OnLogin(); });
  listeners.OnClick(withdrawBtn_, [this] { OnWithdraw(); });
  listeners.OnClick(contactBtn_, [this] { OnContact(); });
  listeners.OnClick(rulesBtn_, [this] { OnRules(); });
  listeners.OnClick(privacyBtn_, [this] { OnPrivacy(); });
  listeners.OnClick(versionBtn_, [this] { OnVersion(); });
  listeners.Listen(HttpManager::Instance(), EventType::UPDATE_AVATAR,
                   EventListener::Of(this, &LeftFloatPanel::OnAvatarChanged));

  ShowProfile();
  ShowSwitches();
  const bool open = HttpManager::Instance().IsOpenWithdraw();
  // An FBId of 0 stands for no linked account. Both entries are set on every show, so a change in
  // either condition appears the next time the menu opens.
  loginBtn_->node()->SetActive(open && PlayerStateManager::Instance().FBId() == 0);
  withdrawBtn_->node()->SetActive(open);
  // Setting the whole label also removes the user id and debug flag that OnVersion appended during
  // an earlier opening.
  versionText_->SetText("Ver:" + NativeCallUtil::Instance().GetVersionName());

  auto& ads = AdMananger::Instance();
  ads.HideAd(AdName::PellumoGame_Homepage, AdType::main_card);
  if (ModuleManager::Instance().ModuleIsShow(ModuleType::SlotPanel))
    ads.HideAd(AdName::PellumoGame_Slotdown, AdType::slots_card);
}

// With the slot machine open only the slot card returns, even if the withdrawal screen is open
// too. With the withdrawal screen alone neither returns, and with neither panel open the home card
// does.
void LeftFloatPanel::OnHide() {
  AppModule::OnHide();
  auto& modules = ModuleManager::Instance();
  auto& ads = AdMananger::Instance();
  const bool slot = modules.ModuleIsShow(ModuleType::SlotPanel);
  if (!slot && !modules.ModuleIsShow(ModuleType::CashOutPanel))
    ads.ShowAd(AdName::PellumoGame_Homepage, AdType::main_card, false, false);
  if (slot) ads.ShowAd(AdName::PellumoGame_Slotdown, AdType::slots_card, false, false);
}

void LeftFloatPanel::ShowProfile() {
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  // Without a configuration the name and rate keep the texts they already have.
  if (!config) return;
  nameText_->SetText(config->user_name);
  rateText_->SetText(SuccessRate(config->success_number, config->failed_number));
}

void LeftFloatPanel::ShowSwitches() {
  const auto& state = PlayerStateManager::Instance();
  soundImage_->SetSprite(std::string(state.IsSoundOn() ? kToggleOn : kToggleOff));
  shockImage_->SetSprite(std::string(state.IsShockOn() ? kToggleOn : kToggleOff));
}

void LeftFloatPanel::OnAvatarChanged(const BaseEvent&) { ShowProfile(); }

void LeftFloatPanel::OnClose() {
  // Further taps during the 0.2 s slide are dropped, so a second slide and a second Hide are not
  // queued. The flag stays set until the next OnShow.
  if (closing_ || isHide) return;
  closing_ = true;
  // The node may be destroyed while the slide runs. The handle is tested before isHide because
  // reading a member of a destroyed panel would be invalid; the isHide test covers a panel hidden
  // by other means meanwhile.
  engine::Handle<engine::Node> self(node());
  engine::tween::MoveX(body_, kHiddenX, kSlideSeconds).OnComplete([this, self] {
    if (self && !isHide) Hide();
  });
}

// One button drives both music and sound effects, while its picture is drawn from IsSoundOn alone.
void LeftFloatPanel::OnSound() {
  NativeCallUtil::Instance().ReportEvent(Category::MEPage, EventName::ga_mepage_music, ReportEventType::tab);
  SoundManager::Instance().SetMusicEnabled();
  SoundManager::Instance().SetSoundEnabled();
  ShowSwitches();
}

void LeftFloatPanel::OnShock() {
  NativeCallUtil::Instance().ReportEvent(Category::MEPage, EventName::ga_mepage_shock, ReportEventType::tab);
  auto& state = PlayerStateManager::Instance();
  state.SetIsShockOn(!state.IsShockOn());
  ShowSwitches();
}

void LeftFloatPanel::OnLogin() {
  NativeCallUtil::Instance().ReportEvent(Category::MEPage, EventName::ga_mepage_login, ReportEventType::pv);
  ModuleManager::Instance().Show(ModuleType::LoginAlertPanel);
}

void LeftFloatPanel::OnWithdraw() {
  NativeCallUtil::Instance().ReportEvent(Category::MEPage, EventName::ga_mepage_withdraw, ReportEventType::tab);
  // The withdrawal screen is opened before the menu starts to close, so that OnHide can find it
  // open and leave the home card hidden.
  ModuleManager::Instance().Show(ModuleType::CashOutPanel, {}, true);
  OnClose();
}

void LeftFloatPanel::OnContact() {
  NativeCallUtil::Instance().ReportEvent(Category::MEPage, EventName::ga_mepage_send, ReportEventType::tab);
  NativeCallUtil::Instance().ContactUs();
}

void LeftFloatPanel::OnRules() { OpenPage(AppSettings::Current().termsUrl); }

void LeftFloatPanel::OnPrivacy() { OpenPage(AppSettings::Current().privacyUrl); }

void LeftFloatPanel::OnVersion() {
  ++clickVersion;
  // Testing for exactly 3 makes the reveal happen once per opening: taps one and two only count,
  // and a fourth does not append the id again.
  if (clickVersion != 3) return;
  GamesManager::Instance().IsOpenLog = true;
  versionText_->SetText(versionText_->text() + "(userid:" + std::to_string(PlayerStateManager::Instance().UserId()) +
                        " isDebug:" + (NativeCallUtil::Instance().IsDebug() ? "True" : "False") + ")");
}

}  // namespace pellumo
