/*
 * Writes small JSON templates into a temporary folder, builds them through the real Resources and
 * Templates, and checks either the resulting node tree or the error text. Probe plays the part of
 * a game component: its fields cover plain values and references, and it notes whether a reference
 * was set by the time of Awake. A test writes its files first and builds afterwards, so files may
 * refer to one another in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "engine/render/Image.h"
#include "engine/render/Text.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/runtime/EngineComponents.h"
#include "tests/support/TempDir.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/template/Templates.h"

namespace fs = std::filesystem;
using engine::Node;

namespace {

// A component with fields of several kinds, including references, as game components have.
class Probe : public engine::Component {
 public:
  int count = 0;
  std::string label;
  Node* target = nullptr;
  engine::Text* text = nullptr;
  bool awokeWithTarget = false;
  void Deserialize(engine::FieldReader& r) override {
    r.Read("count", count);
    r.Read("label", label);
    r.ReadRef("target", target);
    // Both references are node paths in the JSON. For text the path still names a node, and the
    // pointer goes to the Text component on it; a node without one is a build error.
    r.ReadRef("text", text);
  }

 protected:
  void Awake() override { awokeWithTarget = target != nullptr; }
};

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stream in Write does not create folders, so both template folders have to exist
    // beforehand.
    fs::create_directories(dir_ / "templates" / "UI");
    fs::create_directories(dir_ / "templates" / "Component");
    // The registry is one shared instance, so this registration is repeated for each test in the
    // process. Types have to be registered before a template naming them is built.
    engine::RegisterEngineComponents();
    engine::ComponentRegistry::Instance().Register<Probe>("Probe");
    resources_ = std::make_unique<engine::Resources>(std::vector<fs::path>{dir_});
    templates_ = std::make_unique<engine::Templates>(*resources_);
  }
  void Write(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // build reads it.
    std::ofstream(dir_ / "templates" / (path + ".json")) << text;
  }
  // Turns success into a text that matches no expected message, so a template that wrongly builds
  // shows up as a failed search with a readable reason.
  std::string BuildError(const std::string& path) {
    auto built = templates_->Build(path);
    return built ? std::string("(built)") : built.error().message;
  }

  testsupport::TempDir temp_;
  // Initialised from temp_, which therefore has to be declared first; the reverse order of
  // destruction also drops templates_ and resources_ before temp_.
  const fs::path dir_ = temp_.Path();
  std::unique_ptr<engine::Resources> resources_;
  std::unique_ptr<engine::Templates> templates_;
};

TEST_F(TemplateTest, BuildsNodesComponentsReferencesAndNestedTemplates) {
  Write("Component/Badge", R"({"name": "Badge", "rect": {"size": [40, 40]},
    "components": [{"type": "Image", "color": "#FF0000"}],
    "children": [{"name": "Label", "components": [{"type": "Text", "text": "1"}]}]})");
  Write("UI/Panel", R"({"name": "Panel", "rect": {"anchor": "stretch"},
    "components": [{"type": "Probe", "count": 3, "label": "hi", "target": "Body/Title", "text": "Body/Title"}],
    "children": [
      {"name": "Body", "active": false, "rect": {"anchor": "top", "pivot": [0.5, 1], "pos": [0, -10], "size": [200, 80]},
       "children": [{"name": "Title", "components": [{"type": "Text", "text": "Hello", "fontSize": 40}]}]},
      {"template": "Component/Badge", "name": "Coins", "rect": {"pos": [5, 6]},
       "overrides": [{"path": "Label", "type": "Text", "text": "99"}]}
    ]})");
  engine::Scene scene;
  auto made = templates_->Instantiate("UI/Panel", scene.root());
  ASSERT_TRUE(made) << made.error().message;
  Node* panel = made.value();
  auto* probe = panel->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 3);
  EXPECT_EQ(probe->label, "hi");
  EXPECT_EQ(probe->target, panel->Find("Body/Title"));
  EXPECT_EQ(probe->text, panel->Find("Body/Title")->GetComponent<engine::Text>());
  EXPECT_TRUE(probe->awokeWithTarget) << "references are resolved before Awake";
  EXPECT_FALSE(panel->Find("Body")->activeSelf());
  EXPECT_EQ(panel->Find("Body")->anchoredPosition(), (engine::Vec2{0, -10}));
  Node* coins = panel->Find("Coins");
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->anchoredPosition(), (engine::Vec2{5, 6}));
  EXPECT_EQ(coins->sizeDelta(), (engine::Vec2{40, 40})) << "rect keys not given keep the nested template's";
  // The override path starts at the nested template's root, so Label is the Badge's own child, and
  // giving a type changes the Text already there.
  EXPECT_EQ(coins->Find("Label")->GetComponent<engine::Text>()->text(), "99");
  EXPECT_EQ(panel->size(), scene.root()->size()) << "stretch fills the parent";
}

TEST_F(TemplateTest, ErrorsNameTheFileAndTheJsonPath) {
  Write("UI/BadJson", R"({"name": "x", )");
  // The syntax is valid, but 1e999 is beyond the range of a double and the parser refuses it.
  Write("UI/HugeNumber", R"({"rect": {"width": 1e999}})");
  // The empty first child counts, so the unknown type is reported under children[1].
  Write("UI/UnknownType", R"({"children": [{}, {"components": [{"type": "Imag"}]}]})");
  Write("UI/UnknownField", R"({"components": [{"type": "Text", "txt": "oops"}]})");
  Write("UI/WrongType", R"({"components": [{"type": "Text", "fontSize": "big"}]})");
  Write("UI/BadRef", R"({"components": [{"type": "Probe", "target": "Nowhere/Title"}]})");
  // An empty path means the node itself, which here has a Probe but no Text.
  Write("UI/RefWithoutComponent", R"({"components": [{"type": "Probe", "text": ""}]})");
  Write("UI/UnknownNodeKey", R"({"nmae": "x"})");
  Write("UI/BadAnchor", R"({"rect": {"anchor": "middle"}})");
  Write("UI/MissingNested", R"({"children": [{"template": "Component/Nope"}]})");
  // Nothing here would end the recursion by itself; the depth limit turns it into an error.
  Write("UI/SelfNested", R"({"children": [{"template": "UI/SelfNested"}]})");
  Write("UI/BadOverride", R"({"children": [{"template": "UI/Plain", "overrides": [{"path": "Gone", "type": "Text"}]}]})");
  Write("UI/Plain", R"({"name": "Plain"})");
  struct Case {
    const char* path;
    const char* expected;  // a part of the message
  } cases[] = {
      {"UI/Missing", "template \"UI/Missing\" not found"},
      {"UI/BadJson", "BadJson.json: malformed JSON"},
      {"UI/HugeNumber", "HugeNumber.json: malformed JSON"},
      {"UI/UnknownType", "templates/UI/UnknownType.json: $.children[1].components[0].type: unknown component type \"Imag\""},
      {"UI/UnknownField", "$.components[0]: unknown field \"txt\" for Text"},
      {"UI/WrongType", "$.components[0].fontSize: expected an integer, found string"},
      {"UI/BadRef", "$.components[0].target: no node at \"Nowhere/Title\""},
      {"UI/RefWithoutComponent", "$.components[0].text: the node \"\" lacks the component"},
      {"UI/UnknownNodeKey", "$: unknown key \"nmae\""},
      {"UI/BadAnchor", "$.rect.anchor: unknown anchor preset"},
      {"UI/MissingNested", "$.children[0].template: template \"Component/Nope\" not found"},
      {"UI/SelfNested", "nested more than 16 deep"},
      {"UI/BadOverride", "$.children[0].overrides[0].path: no node at \"Gone\""},
  };
  for (const auto& c : cases) {
    std::string message = BuildError(c.path);
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.path << " gave: " << message;
  }
}

TEST_F(TemplateTest, OverridesCanAddChildrenInsideANestedTemplate) {
  Write("Component/Frame", R"({"name": "Frame", "children": [{"name": "baseUI", "children": [{"name": "Title"}]}]})");
  // The root of Dialog is itself a nested template. Its components list adds a Probe to the
  // frame's root, and target names a node that does not exist until the overrides have been
  // applied, so references have to be resolved after them.
  Write("UI/Dialog", R"({"template": "Component/Frame", "name": "Dialog",
    "components": [{"type": "Probe", "target": "baseUI/Body"}],
    "overrides": [{"path": "baseUI", "children": [{"name": "Body", "components": [{"type": "Text", "text": "hi"}]}]},
                  {"path": "baseUI/Title", "components": [{"type": "Image"}]}]})");
  auto built = templates_->Build("UI/Dialog");
  ASSERT_TRUE(built) << built.error().message;
  Node* body = built.value()->Find("baseUI/Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->siblingIndex(), 1) << "added after the frame's own children";
  EXPECT_EQ(built.value()->GetComponent<Probe>()->target, body) << "the including file's references see added nodes";
  // A components list in an override adds to the node, unlike a type, which edits a component that
  // is already there.
  EXPECT_NE(built.value()->Find("baseUI/Title")->GetComponent<engine::Image>(), nullptr);
}

TEST_F(TemplateTest, SpritesOfListsEveryPictureOnceNestedTemplatesAndOverridesIncluded) {
  Write("Component/Coin", R"({"name": "Coin", "components": [{"type": "Image", "sprite": "Texture/coin"}],
    "children": [{"name": "Shine", "components": [{"type": "Image", "sprite": "Texture/shine"}]}]})");
  // Texture/bg and the Coin template each occur twice, the empty sprite names no picture, and the
  // Missing template contributes nothing without stopping the walk. B shows gem in place of coin,
  // yet coin stays in the list through A.
  Write("UI/Hub", R"({"name": "Hub", "components": [{"type": "Image", "sprite": "Texture/bg"}],
    "children": [
      {"template": "Component/Coin", "name": "A"},
      {"template": "Component/Coin", "name": "B", "overrides": [{"path": "", "type": "Image", "sprite": "Texture/gem"}]},
      {"name": "Back", "components": [{"type": "Image", "sprite": "Texture/bg"}, {"type": "Image", "sprite": ""}]},
      {"template": "Component/Missing", "name": "C"}]})");
  std::vector<std::string> sprites = templates_->SpritesOf("UI/Hub");
  std::sort(sprites.begin(), sprites.end());
  EXPECT_EQ(sprites, (std::vector<std::string>{"Texture/bg", "Texture/coin", "Texture/gem", "Texture/shine"}));
  EXPECT_TRUE(templates_->SpritesOf("UI/None").empty());
}

TEST_F(TemplateTest, InstantiateWithoutParentIsAnErrorNotACrash) {
  // The template itself is valid, so the missing parent is the single cause of the failure.
  Write("UI/Plain", R"({"name": "Plain"})");
  auto made = templates_->Instantiate("UI/Plain", nullptr);
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().message.find("no parent"), std::string::npos);
}

}  // namespace
