/*
 * Draws one tile of the level list and opens its level when tapped. The list calls SetInfo again
 * whenever it reuses a tile, so the level and the lock state are set anew there. OnTap reads those
 * fields at the time of the tap, which is why one listener made in Awake is enough.
 */
#include "modes/teaser/TeaserLevelItem.h"

#include <string>

#include "core/panels/ModuleManager.h"
#include "core/util/CommonUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"
#include "modes/teaser/TeaserController.h"
#include "protocol/HttpManager.h"

namespace pellumo {

void TeaserLevelItem::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("levelText", levelText);
  reader.ReadRef("levelStatusBorder", levelStatusBorder);
  reader.ReadRef("levelStatusImg", levelStatusImg);
  reader.ReadRef("lockImg", lockImg);
  reader.ReadRef("button", button_);
}

void TeaserLevelItem::Awake() {
  // Falls back to the tile's own node when the template names no button.
  engine::Node* at = button_ ? button_ : node();
  if (auto* button = at->GetComponent<engine::Button>()) listeners_.OnClick(button, [this] { OnTap(); });
}

void TeaserLevelItem::SetInfo(const LevelConfig& record) {
  allowEnter = true;
  level = record.level;
  if (levelText) levelText->SetText(std::to_string(level));
  const wire::ConfigData* config = HttpManager::Instance().ConfigData();
  const int t = config ? config->teaser_level : 0;
  // With teaser_level 4, levels 1 to 4 show as completed, level 5 as next, and level 6 onwards is
  // locked. Without config, level 1 alone is open.
  const bool locked = level > t + 1;
  if (locked) allowEnter = false;
  if (lockImg) lockImg->SetActive(locked);
  if (levelStatusBorder) levelStatusBorder->SetActive(!locked);
  CommonUtil::SetGray(node(), locked, true);
  if (!locked && levelStatusImg) {
    levelStatusImg->SetSprite(std::string(level == t + 1 ? kNextImage : kCompletedImage));
    levelStatusImg->SetNativeSize();
  }
}

void TeaserLevelItem::OnTap() {
  if (!allowEnter) return;
  TeaserController::Instance().ChooseLevel(level);
  ModuleManager::Instance().Hide(ModuleType::TeaserChooseLevelPanel);
}

}  // namespace pellumo
