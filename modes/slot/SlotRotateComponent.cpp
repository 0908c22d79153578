/*
 * Turns the abstract motion of a slot reel into moving, blurring pictures. The motion object is
 * built on first use from the names of the template's pictures, and until then the queries answer
 * as a reel at rest. SetInfo starts a spin, and each Update advances the motion, copies its
 * heights and speed onto the nodes through Place, and on the stopping frame raises
 * SLOT_ROTATE_OVER.
 */
#include "modes/slot/SlotRotateComponent.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/boot/Debug.h"
#include "core/bus/EventDispatcher.h"
#include "engine/runtime/Engine.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/Node.h"
#include "engine/services/RandomSource.h"
#include "engine/scene/FieldReader.h"
#include "protocol/HttpManager.h"
#include "protocol/wire/AdBannerConfig.h"

namespace pellumo {

namespace {
// The blur starts at a slow spin and is whole near the peak (about 1,900 units per second).
constexpr float kBlurFrom = 450;
constexpr float kBlurFull = 1400;
constexpr float kStretch = 0.45f;  // how much longer a symbol looks at full speed
constexpr float kFade = 0.6f;      // how far the symbols give way to the streaks
}  // namespace

void SlotRotateComponent::Deserialize(engine::FieldReader& reader) {
  reader.ReadRefs("col", col_);
  reader.Read("len", settings_.len);
  reader.Read("rotateTime", settings_.rotateTime);
  reader.Read("A_SPEED", settings_.A_SPEED);
  reader.Read("IMAGE_SPACE", settings_.IMAGE_SPACE);
  reader.ReadRef("coinText1", coinText1_);
  reader.ReadRef("coinText2", coinText2_);
  reader.ReadRef("blurStreaks", blurStreaks_);
  reader.ReadRef("stripGroup", stripGroup_);
  if (settings_.IMAGE_SPACE >= 0) reader.Fail("IMAGE_SPACE", "must be negative: symbols are laid out downwards");
}

void SlotRotateComponent::Awake() { Motion(); }

// Builds the motion once and hands out the same object afterwards, so ResetList or SetInfo may run
// before Awake. Place reads motion_ directly, so it must come after emplace.
SlotReelMotion& SlotRotateComponent::Motion() {
  if (motion_) return *motion_;
  std::vector<int> numbers;
  numbers.reserve(col_.size());
  for (engine::Node* n : col_) {
    int number = 0;
    const std::string& name = n ? n->name() : std::string();
    // A name must be a number to its last character: "3a" parses as 3 but leaves the "a", so it is
    // logged. An empty name, or a null picture, leaves number at 0. An entry is added even then,
    // because positions in numbers must match those in col_.
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (ec != std::errc() || end != name.data() + name.size())
      Debug::LogError("SlotRotateComponent: the symbol picture \"" + name + "\" is not named by its number>>>>>>" +
                      node()->Path());
    numbers.push_back(number);
  }
  // The pictures actually listed decide the length, and a different len in the template is
  // overwritten before the motion copies the settings.
  if (settings_.len != static_cast<int>(numbers.size())) {
    Debug::LogError("SlotRotateComponent: len " + std::to_string(settings_.len) + " but " +
                    std::to_string(numbers.size()) + " symbol pictures>>>>>>" + node()->Path());
    settings_.len = static_cast<int>(numbers.size());
  }
  motion_.emplace(settings_, std::move(numbers));
  Place();
  return *motion_;
}

void SlotRotateComponent::ResetList() {
  Motion().Shuffle(engine::RandomSource::Default());
  Place();
}

void SlotRotateComponent::Init(int boxIndex) {
  const wire::AdBannerConfig* config = HttpManager::Instance().AdBannerConfig();
  if (config && boxIndex >= 0 && boxIndex < static_cast<int>(config->slotConfig.size()))
    SetCoinLabels(config->slotConfig[static_cast<size_t>(boxIndex)]);
}

void SlotRotateComponent::SetCoinLabels(const wire::SlotCoinConfig& coins) {
  if (coinText1_ && coins.number.size() > 0) coinText1_->SetText("x" + std::to_string(coins.number[0]));
  if (coinText2_ && coins.number.size() > 1) coinText2_->SetText("x" + std::to_string(coins.number[1]));
}

void SlotRotateComponent::SetInfo(int rightNum) { Motion().SetInfo(rightNum); }

// A reel without a motion counts as stopped, which is what lets Update and BlurAmount return
// before they need one.
bool SlotRotateComponent::isStop() const { return !motion_ || motion_->isStop(); }
int SlotRotateComponent::rightNum() const { return motion_ ? motion_->rightNum() : 0; }
float SlotRotateComponent::speed() const { return motion_ ? motion_->speed() : SlotReelMotion::kIdleSpeed; }
float SlotRotateComponent::currentTime() const { return motion_ ? motion_->currentTime() : 0; }
int SlotRotateComponent::PayLineNumber() const { return motion_ ? motion_->PayLineNumber() : 0; }

void SlotRotateComponent::Update() {
  if (isStop()) return;
  const bool stopped = motion_->Update(engine::Engine::Get().time().deltaTime);
  Place();
  // Sent after Place, so listeners find the pictures already on their final slots.
  if (stopped) GlobalDispatcher::Instance().DispatchEvent(EventType::SLOT_ROTATE_OVER);
}

float SlotRotateComponent::BlurAmount() const {
  // The speed alone would not do here: the idle speed of 500 lies above kBlurFrom and would give a
  // resting reel a slight blur.
  if (isStop()) return 0;
  // Linear between the two limits: 925 units per second gives 475 / 950 = 0.5, and 1400 or more
  // gives 1.
  return std::clamp((speed() - kBlurFrom) / (kBlurFull - kBlurFrom), 0.0f, 1.0f);
}

void SlotRotateComponent::Place() {
  const float blur = BlurAmount();
  for (const SlotReelMotion::Symbol& s : motion_->col()) {
    // Symbols come in list order, which shuffling changes, so the picture is looked up by the
    // symbol's own image index.
    engine::Node* picture = s.image < static_cast<int>(col_.size()) ? col_[static_cast<size_t>(s.image)] : nullptr;
    if (!picture) continue;
    picture->SetAnchoredPosition({0, s.height});
    picture->SetLocalScale({1, 1 + kStretch * blur});
  }
  if (blurStreaks_) blurStreaks_->SetAlpha(blur);
  // At blur 0.5 the symbols are 1.225 times as tall and the strip's alpha is 0.7; at full blur
  // these are 1.45 and 0.4.
  if (stripGroup_) stripGroup_->SetAlpha(1 - kFade * blur);
}

}  // namespace pellumo
