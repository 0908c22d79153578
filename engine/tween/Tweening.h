#pragma once

#include <functional>

#include "engine/base/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {

class Node;
class Graphic;
class CanvasGroup;

// Tweens for game code: each call starts a tween of `duration` seconds from the target's value
// at the moment the tween starts (after its delay) to the given end value, and returns its
// handle for settings and callbacks:
//
//   tween::Scale(dialog, {1, 1}, 0.2f).SetEase(Ease::kLinear);
//   tween::Move(piece, home, 0.5f).OnComplete([this] { Report(false); });
//   tween::Fade(image, 0, 0.5f).SetDelay(1);
//   tween::KillAll(piece);
//
// Defaults: ease-out-quad, no delay, one loop, game (scaled) time. The target must exist when
// the tween is made (asserted; in release an empty handle comes back). Tweens keep running on
// inactive nodes and stop silently when their node or component is destroyed. Several tweens of
// one property fight (the one made last wins each frame): kill the old one first.
namespace tween {

// Anchored position (Node::anchoredPosition), both axes or one.
Tween Move(Node* node, Vec2 to, float duration);
Tween MoveX(Node* node, float x, float duration);
Tween MoveY(Node* node, float y, float duration);
// Position of the pivot in the parent's space (Node::localPosition).
Tween LocalMove(Node* node, Vec2 to, float duration);
Tween LocalMoveX(Node* node, float x, float duration);
Tween LocalMoveY(Node* node, float y, float duration);
// Position of the pivot in canvas space (Node::worldPosition).
Tween WorldMove(Node* node, Vec2 to, float duration);
Tween WorldMoveX(Node* node, float x, float duration);
Tween WorldMoveY(Node* node, float y, float duration);

// Local scale; the float form scales both axes alike.
Tween Scale(Node* node, Vec2 to, float duration);
Tween Scale(Node* node, float to, float duration);
// Local rotation in degrees, counter-clockwise; 360 turns once (no shortest way round).
Tween Rotate(Node* node, float degrees, float duration);

// The rect's size whatever its anchors (Node::SetSize), both axes or one; and sizeDelta itself.
Tween Size(Node* node, Vec2 to, float duration);
Tween Width(Node* node, float width, float duration);
Tween Height(Node* node, float height, float duration);
Tween SizeDelta(Node* node, Vec2 to, float duration);

// Opacity of an image or text (its colour's alpha), or of a transparency group; and the
// whole tint colour of an image or text.
Tween Fade(Graphic* graphic, float alpha, float duration);
Tween Fade(CanvasGroup* group, float alpha, float duration);
Tween Color(Graphic* graphic, Colorf to, float duration);

// Any float: `setter` gets the eased value from `from` to `to` every frame. The tween belongs
// to `owner` (it dies with the node and KillAll(owner) kills it), so the setter may touch what
// the owner owns.
Tween Value(Node* owner, float from, float to, float duration, std::function<void(float)> setter);

// Kills every tween of `node`: its transform's, those of its components and the value tweens
// it owns (not its children's). With `complete` each jumps to its end and runs its completion.
// Returns how many were killed.
int KillAll(Node* node, bool complete = false);
// True while some tween of `node` runs or waits.
bool IsTweening(const Node* node);

}  // namespace tween
}  // namespace engine
