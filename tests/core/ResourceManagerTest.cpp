/*
 * Tests resource lookup by path, with its cache of hits and misses, together with the scene
 * helpers for screen size and for adding components. The cache is observed through loadCount(),
 * which rises when a lookup really searches and stays put when a remembered answer is returned.
 */
#include <gtest/gtest.h>

#include "tests/support/CoreFixture.h"
#include "core/state/LevelConfig.h"
#include "core/util/ResourceManager.h"
#include "core/util/SceneObjectUtil.h"
#include "engine/render/Image.h"
#include "engine/platform/RenderDevice.h"

using pellumo::ResourceManager;
using pellumo::TextAsset;

namespace {

class ResourceManagerTest : public coretest::CoreFixture {
 protected:
  ResourceManager& resources() { return ResourceManager::Instance(); }
};

TEST_F(ResourceManagerTest, EachPathIsLoadedOnceAndAMissKeepsItsAnswer) {
  // The manager is a shared instance that may have loaded things already, so the test counts from
  // this baseline.
  const size_t before = resources().loadCount();
  auto sprite = resources().GetResource<engine::Sprite>("Texture/defaultPlayerIcon");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(resources().GetResource<engine::Sprite>("Texture/defaultPlayerIcon"), sprite);

  // A miss is remembered: asking again does not search again.
  EXPECT_EQ(resources().GetResource<TextAsset>("Config/no_such_table"), nullptr);
  EXPECT_EQ(resources().GetResource<TextAsset>("Config/no_such_table"), nullptr);
  // Four requests cost two loads: one for the sprite and one for the missing table.
  EXPECT_EQ(resources().loadCount(), before + 2);

  // The same path as another kind of resource is its own entry.
  EXPECT_EQ(resources().GetResource<TextAsset>("Texture/defaultPlayerIcon"), nullptr);
  EXPECT_EQ(resources().loadCount(), before + 3);
}

TEST_F(ResourceManagerTest, LocalTablesAreReadAsTheirBytes) {
  auto level = resources().GetResource<TextAsset>("Config/level");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->name, "Config/level");
  ASSERT_GE(level->bytes.size(), 4u);
  // The record count is in the first two bytes, low byte first: 0x2C, 0x01 gives 0x2C | 0x100 =
  // 300. The casts matter because a plain char of 0x80 or more could be negative and would spoil
  // the OR.
  const auto count = static_cast<unsigned char>(level->bytes[0]) | static_cast<unsigned char>(level->bytes[1]) << 8;
  EXPECT_EQ(level->bytes.size(), 4u + count * pellumo::LevelConfig::kRecordBytes);
}

TEST_F(ResourceManagerTest, SoundsComeFromTheAudioCache) {
  auto bg = resources().GetAudio("Sound/bg");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(resources().GetAudio("Sound/bg"), bg);
  EXPECT_EQ(resources().GetAudio("Sound/none"), nullptr);
}

TEST_F(ResourceManagerTest, ScreenSizesFollowTheCanvasAndTheOutput) {
  const engine::RenderDevice& device = engine_->device();
  EXPECT_FLOAT_EQ(pellumo::SceneObjectUtil::ScreenHeight(), 1334.0f);
  // The height is fixed and the width follows the output's aspect ratio; a 1000 x 2000 output
  // would give 667.
  EXPECT_FLOAT_EQ(pellumo::SceneObjectUtil::ScreenWidth(),
                  1334.0f / static_cast<float>(device.height()) * static_cast<float>(device.width()));

  engine::Node* node = pellumo::Main::Instance()->UILayer()->CreateChild("n");
  auto* added = pellumo::SceneObjectUtil::AddMissingComponent<engine::Image>(node);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(pellumo::SceneObjectUtil::AddMissingComponent<engine::Image>(node), added);
  EXPECT_EQ(node->components().size(), 1u);
}

}  // namespace
