/*
 * Turns one draw ticket into the look of a list entry and routes taps on its button. Data comes in
 * through SetInfo, either from the list that fills the entry or from OnRender when a
 * RENDER_DOLLAR_ITEM event carries the same id. SetInfo keeps id, period and status as well as
 * drawing them, because OnClick and OnRender later decide from those copies and not from the
 * ticket. Listeners are held between OnEnable and OnDisable, so a disabled entry doesn't react to
 * events.
 */
#include "modes/draw/DollarWinItem.h"

#include "core/bus/EventDispatcher.h"
#include "core/hostcalls/AnalyticsEnums.h"
#include "core/hostcalls/NativeCallUtil.h"
#include "core/panels/ModuleManager.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/draw/DollarWinController.h"
#include "modes/draw/DrawTexts.h"

namespace pellumo {

void DollarWinItem::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("titleText", titleText_);
  reader.ReadRef("cdText", cdText_);
  reader.ReadRef("cdBg", cdBg_);
  reader.ReadRef("chanceText", chanceText_);
  reader.ReadRef("chanceBar", chanceBar_);
  reader.ReadRef("chanceFill", chanceFill_);
  reader.ReadRef("tag", tag_);
  reader.ReadRef("tagImage", tagImage_);
  reader.ReadRef("tagText", tagText_);
  reader.ReadRef("hotMark", hotMark_);
  reader.ReadRef("button", button_);
  reader.ReadRef("buttonImage", buttonImage_);
  reader.ReadRef("buttonText", buttonText_);
}

void DollarWinItem::OnEnable() {
  listeners_.OnClick(button_, [this] { OnClick(); });
  listeners_.Listen(GlobalDispatcher::Instance(), EventType::RENDER_DOLLAR_ITEM,
                    EventListener::Of(this, &DollarWinItem::OnRender));
}

void DollarWinItem::OnDisable() { listeners_.Release(); }

void DollarWinItem::OnRender(const BaseEvent& evt) {
  const auto* ticket = evt.Get<wire::DollarWinItemData>();
  // The event goes to every listening entry, so each one compares ids and redraws only for its own
  // ticket. A payload of another type gives null and is ignored.
  if (ticket && ticket->id == id) SetInfo(*ticket);
}

void DollarWinItem::SetInfo(const wire::DollarWinItemData& ticket) {
  // These must follow the ticket on each fill: an entry given another ticket would otherwise
  // answer events and clicks for the previous one.
  id = ticket.id;
  period = ticket.period;
  status = ticket.status;
  if (titleText_) titleText_->SetText(DrawTexts::Win(ticket.bouns_unit, ticket.bouns));
  // The default for a staking ticket; statuses 1 and 2 replace it further down, so this has to run
  // before the status branch.
  if (buttonText_) buttonText_->SetText(DrawTexts::Get(ticket.bouns_unit, ticket.bouns));
  if (cdText_) cdText_->SetText(DrawTexts::Countdown(ticket.cd));
  if (chanceText_) chanceText_->SetText(DrawTexts::Chance(ticket.probably));
  // Per mille to a fraction: 125 fills 0.125 of the bar while the text reads "12.5%".
  if (chanceFill_) chanceFill_->SetFillAmount(static_cast<float>(ticket.probably) / 1000.0f);
  if (chanceBar_) chanceBar_->SetActive(ticket.use_coins > 0 && ticket.status != 2);

  if (cdBg_) cdBg_->SetSprite(std::string("Texture/dollarwin_cdBG_gray"));
  // The label's outline follows its button's hue (resources/art/button_labels.tsv).
  const char* buttonPicture = "Texture/btn_green";
  const char* outline = "#0F440A";
  if (ticket.status == 1) {
    buttonPicture = "Texture/btn_blue";
    outline = "#0A2A55";
    if (buttonText_) buttonText_->SetText("Wait for drawing");
  } else if (ticket.status == 2) {
    buttonPicture = "Texture/btn_yellow";
    outline = "#7A4300";
    if (buttonText_) buttonText_->SetText("Reveal Now");
    // Replaces the countdown text set above, since a drawn period has nothing left to count.
    if (cdText_) cdText_->SetText("Reveal Now");
  }
  if (buttonImage_) buttonImage_->SetSprite(std::string(buttonPicture));
  if (buttonText_) {
    engine::Colorf colour;
    engine::ParseHexColor(outline, colour);
    buttonText_->SetOutline(colour, buttonText_->outlineWidth());
    // The shadow reuses the outline's colour at half alpha, so the alpha changes only after
    // SetOutline has been given the colour.
    colour.a = 0.5f;
    buttonText_->SetShadow(colour, {0, -3}, 1);
  }

  // The tag shows without the hot mark, then takes the type's looks; an unknown type keeps the
  // picture and text it had.
  if (tag_) tag_->SetActive(true);
  if (hotMark_) hotMark_->SetActive(false);
  const DrawTexts::Tag tag = DrawTexts::TagOf(ticket.icon_type);
  if (tag.known) {
    if (tag_) tag_->SetActive(tag.shown);
    if (hotMark_) hotMark_->SetActive(tag.hot);
    // Type 0 is known but hidden and carries empty strings, so picture and text are left alone
    // behind the hidden tag.
    if (tag.shown) {
      if (tagImage_) tagImage_->SetSprite(std::string(tag.picture));
      if (tagText_) tagText_->SetText(tag.text);
    }
  }
}

void DollarWinItem::OnClick() {
  DollarWinController& draw = DollarWinController::Instance();
  // Any other status falls through to the bet dialog, which gets only the ticket's id; the detail
  // request needs the period too.
  if (status == 1 || status == 2) {
    draw.ReqDollarWinDetailData(id, period);
    return;
  }
  NativeCallUtil::Instance().ReportEvent(Category::Pellumoball, EventName::ga_game_ball_get_click, ReportEventType::tab,
                                         ReportValue(id));
  ModuleManager::Instance().Show(ModuleType::DollarWinBetPanel, id);
}

}  // namespace pellumo
