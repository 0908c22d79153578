/*
 * Shows toasts by moving nodes between two lists: those on screen and those parked for reuse.
 * Showing one takes a parked node or instantiates the template, and the end of its rise parks the
 * oldest shown node again. Setup must run first, once Main has its UI layer, because without a
 * parent nothing is shown. Both lists hold handles, so a node destroyed meanwhile reads as null
 * and is skipped.
 */
#include "core/panels/PopMessageUtil.h"

#include "core/util/AssetPathUtil.h"
#include "core/boot/Main.h"
#include "core/panels/PanelAnimation.h"
#include "core/boot/SingletonInstance.h"
#include "engine/runtime/Engine.h"
#include "engine/base/Log.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/template/Templates.h"

namespace pellumo {

namespace {
constexpr engine::Colorf kWarningColor{0.83137256f, 0.0f, 0.36078432f, 1.0f};  // #D4005C
constexpr float kRise = 100;  // how far a toast rises, in canvas units
}  // namespace

PopMessageUtil& PopMessageUtil::Instance() { return SingletonInstance<PopMessageUtil>::Instance(); }

void PopMessageUtil::Setup() {
  Main* main = Main::Instance();
  parent_ = main ? main->UILayer() : nullptr;
  showingList_.clear();
  cacheList_.clear();
}

void PopMessageUtil::ShowSimpleItem(const std::string& str, POPTYPE type, float time) {
  engine::Node* parent = parent_.Get();
  if (!parent) return;
  engine::Node* toast = nullptr;
  // Handles of destroyed nodes are dropped on the way, until a live one turns up or the cache is
  // empty.
  while (!cacheList_.empty() && !toast) {
    toast = cacheList_.back().Get();
    cacheList_.pop_back();
  }
  if (!toast) {
    auto made = engine::Engine::Get().templates().Instantiate(AssetPathUtil::GetListItem("PopItem"), parent);
    if (!made) {
      engine::Log::Error("cannot show a toast: " + made.error().message);
      return;
    }
    toast = made.value();
  }
  // A reused node still has its old place among its siblings, so it is moved to the end to be
  // drawn on top.
  toast->SetAsLastSibling();
  showingList_.emplace_back(toast);
  if (engine::Node* textNode = toast->Find("Text")) {
    if (auto* text = textNode->GetComponent<engine::Text>()) {
      text->SetText(str);
      text->SetColor(type == POPTYPE::warning ? kWarningColor : engine::Colorf::White());
    }
  }
  // Undoes the parking at hidePos. It must come before Rise, which takes its target from the
  // current position.
  toast->SetAnchoredPosition({0, 0});
  PanelAnimation::Rise(toast, kRise, time, [this] { OnToastDone(); });
}

std::vector<std::string> PopMessageUtil::showingTexts() const {
  std::vector<std::string> texts;
  for (const auto& toast : showingList_) {
    engine::Node* n = toast.Get();
    auto* text = n ? n->FindComponent<engine::Text>("Text") : nullptr;
    if (text) texts.push_back(text->text());
  }
  return texts;
}

void PopMessageUtil::OnToastDone() {
  // The oldest toast leaves, whichever finished: toasts last equally long, so it is the same one.
  while (!showingList_.empty()) {
    engine::Handle<engine::Node> oldest = showingList_.front();
    showingList_.erase(showingList_.begin());
    // A dead handle is thrown away and the loop tries the next one, so one finished rise parks at
    // most one toast.
    if (engine::Node* n = oldest.Get()) {
      n->SetAnchoredPosition(hidePos);
      cacheList_.push_back(oldest);
      return;
    }
  }
}

}  // namespace pellumo
