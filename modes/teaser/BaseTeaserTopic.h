#pragma once

#include <functional>

#include "core/bus/BaseEvent.h"
#include "core/bus/ListenerSet.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "modes/teaser/TeaserStatus.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace pellumo {

// The behaviour of a level object, on the root of every level template: shows the level's title
// and is the single place where the level is judged. A level whose building blocks say all it
// does carries this class itself ("BaseTeaserTopic"); a level with something of its own carries
// its script TeaserLevel_<N>, derived from this class, which overrides what it needs and calls
// the base versions.
//
// Judging: ChooseRight takes the first right judgement only (later rights and wrongs do
// nothing), shows the right mark, reports it and shows TeaserResultPanel one second later
// whatever happens to the level meanwhile. ChooseWrong, while the level takes answers, starts the
// level screen's finger hint (TEASER_CHOOSE_WRONG), shows the wrong mark and reports it; the
// player may try again at once. A level with a TeaserRetryReset block resets itself instead.
// Positions are the level's layout units: the level object's own space, origin at its centre.
//
// Template fields:
//   answers  what the pieces' reports (TEASER_CHOOSE_ANSWER) do while the level exists:
//            "judge" (default: a right report is right, a wrong one wrong, at its position),
//            "rightOnly" (wrong reports are ignored), "delayedRight" (a right report goes to
//            the level's TeaserDelayedRight block, a wrong one is wrong), "none" (not heard).
class BaseTeaserTopic : public engine::Component {
 public:
  enum class Answers { judge, rightOnly, delayedRight, none };

  TeaserStatus status = TeaserStatus::READY;
  engine::Text* teaserTitle = nullptr;  // "TeaserTitle" or "title/TeaserTitle"; null without one
  Answers answers = Answers::judge;

  virtual void ChooseRight(engine::Vec2 vector2);
  virtual void ChooseWrong(engine::Vec2 vector2);
  // A piece's report, judged as `answers` says. Registered for the level's lifetime unless
  // `answers` is "none".
  virtual void OnChooseAnswer(const BaseEvent& e);

  // The level being played when this object was made.
  int level() const { return level_; }
  // ChooseRight has judged this level right.
  bool solved() const { return solved_; }
  // Runs `action` after `seconds` of unscaled time, unless the level object is gone by then.
  // Kill the handle to cancel it.
  engine::Tween Delay(float seconds, std::function<void()> action);
  // Where `node` is in the level's layout units (its pivot in the level object's space).
  engine::Vec2 LevelPosition(const engine::Node* node) const;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  // The creation hook: status, the title, the report listener; then OnCreate.
  void Awake() override;
  void Start() override { OnFirstFrame(); }
  void OnDestroy() override;
  // For level scripts: what they set up when the level is made, and on its first frame.
  virtual void OnCreate() {}
  virtual void OnFirstFrame() {}

  // The wrong judgement itself: the hint, the mark and the report (a retry reset that shows its
  // wrong try calls it too).
  void MarkWrong(engine::Vec2 vector2);
  friend class TeaserRetryReset;

  // What the level listens to (bus events, signals of its pieces and blocks); released when the
  // level object is destroyed.
  ListenerSet listeners;

 private:
  void ShowMark(const char* templateName, engine::Vec2 at);

  int level_ = 0;
  bool solved_ = false;
};

}  // namespace pellumo
