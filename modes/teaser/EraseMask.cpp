/*
 * Rubs a picture clear under the pointer and decides when enough of it is gone. A press makes one
 * dab and a drag a row of them along a curve; both go through ScratchAt, which counts newly
 * cleared pixels in colorA. The first dab inside the picture starts a repeating timer, whose
 * CheckProgress compares that count with the picture's total in maxColorA. Once the layer is
 * finished, isEndEraser makes the handlers, the scratching and the timer do nothing.
 */
#include "modes/teaser/EraseMask.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/RawImage.h"
#include "engine/render/WritableTexture.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweening.h"

namespace pellumo {

void EraseMask::Deserialize(engine::FieldReader& reader) {
  reader.ReadRef("uiTex", uiTex);
  reader.Read("brushSize", brushSize);
  reader.Read("rate", rate);
}

void EraseMask::Awake() {
  if (!uiTex) uiTex = node()->GetComponent<engine::RawImage>();
  // Without a raw image myTex stays null, and ScratchAt then returns at once.
  if (!uiTex) return;
  myTex = &uiTex->MakeWritable();
  mWidth = myTex->width();
  mHeight = myTex->height();
  maxColorA = static_cast<float>(mWidth) * static_cast<float>(mHeight);
  colorA = 0;
  isStartEraser = false;
  isEndEraser = false;
}

void EraseMask::OnDestroy() {
  eraserStartEvent = nullptr;
  eraserEndEvent = nullptr;
}

void EraseMask::OnPointerDown(const engine::PointerEventData& event) {
  if (isEndEraser) return;
  startDraw = true;
  // The press point is where the stroke's first curve begins.
  penultPos = event.position;
  ScratchAt(event.position);
}

void EraseMask::OnDrag(const engine::PointerEventData& event) {
  if (isEndEraser) return;
  const engine::Vec2 p = event.position;
  const float moved = std::hypot(p.x - lastPos.x, p.y - lastPos.y);
  // The first drag event after a press only records its point, since lastPos may still belong to
  // an earlier stroke.
  if (!twoPoints || moved <= distance) {
    twoPoints = true;
    lastPos = p;
    return;
  }
  ScratchAt(p);
  // The curve gets more dabs the farther the pointer jumped: 60 units give n = 5, so four inner
  // points and the two ends. Below 24 units only the ends are used, and n never exceeds 10.
  int n = static_cast<int>(moved / radius);
  if (n < 2) n = 1;
  if (n > 9) n = 10;
  // A quadratic curve from the second-to-last point through the last one to the pointer, so a
  // fast stroke leaves no gaps between the brush dabs.
  std::vector<engine::Vec2> points{penultPos};
  for (int k = 1; k < n; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(n);
    // The three weights add up to 1; halfway they are 0.25, 0.5 and 0.25, so the curve bends
    // towards lastPos.
    const float a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
    points.push_back({a * penultPos.x + b * lastPos.x + c * p.x, a * penultPos.y + b * lastPos.y + c * p.y});
  }
  points.push_back(p);
  for (const engine::Vec2& q : points) ScratchAt(q);
  lastPos = p;
  // The next curve starts at this one's last inner point, so that successive curves overlap and
  // join smoothly.
  if (points.size() >= 3) penultPos = points[points.size() - 2];
}

void EraseMask::OnPointerUp(const engine::PointerEventData&) {
  if (isEndEraser) return;
  startDraw = false;
  twoPoints = false;
}

void EraseMask::ScratchAt(engine::Vec2 canvasPoint) {
  if (isEndEraser || !myTex || !uiTex) return;
  const engine::Rect r = node()->rect();
  // An empty rect would make the scaling below divide by zero.
  if (r.width <= 0 || r.height <= 0) return;
  const engine::Vec2 local = node()->InverseTransformPoint(canvasPoint);
  // The widget's space, centred, in picture pixels.
  const float x = (local.x - (r.x + r.width / 2)) * static_cast<float>(mWidth) / r.width;
  const float y = (local.y - (r.y + r.height / 2)) * static_cast<float>(mHeight) / r.height;
  const int halfW = mWidth / 2, halfH = mHeight / 2;
  if (!(-halfW < x && x < halfW && -halfH < y && y < halfH)) return;
  const int cx = static_cast<int>(x), cy = static_cast<int>(y);
  const float r2 = static_cast<float>(brushSize) * static_cast<float>(brushSize);
  for (int i = cx - brushSize; i < cx + brushSize; ++i) {
    for (int j = cy - brushSize; j < cy + brushSize; ++j) {
      const float dx = static_cast<float>(i) - x, dy = static_cast<float>(j) - y;
      if (dx * dx + dy * dy > r2 || i < -halfW || i > halfW || j < -halfH || j > halfH) continue;
      // Picture rows run top to bottom; the widget's y runs up.
      const int px = i + halfW, py = mHeight - 1 - (j + halfH);
      engine::Color c = myTex->GetPixel(px, py);
      // Skipping pixels that are already clear keeps colorA right where dabs overlap: each pixel
      // counts once.
      if (c.a == 0 || !myTex->Contains(px, py)) continue;
      colorA += 1;
      c.a = 0;
      myTex->SetPixel(px, py, c);
    }
  }
  if (!isStartEraser) {
    isStartEraser = true;
    CheckProgress();
    ScheduleCheck();
    if (eraserStartEvent) eraserStartEvent();
  }
  myTex->Apply();
}

// Every kCheckSeconds of unscaled time until the layer is finished; the timer is the node's, so it
// ends with it.
void EraseMask::ScheduleCheck() {
  // The checking_ flag allows one pending timer at a time; the callback lowers it first so that it
  // can schedule the next round.
  if (isEndEraser || checking_) return;
  checking_ = true;
  engine::tween::Value(node(), 0, 1, kCheckSeconds, [](float) {}).SetUnscaled().OnComplete([this] {
    checking_ = false;
    CheckProgress();
    ScheduleCheck();
  });
}

void EraseMask::CheckProgress() {
  if (isEndEraser || maxColorA <= 0) return;
  // The percentage is rounded to two decimals: 8999 of 10000 pixels give 89.99, still short of a
  // rate of 90.
  fate = std::round(static_cast<double>(colorA) / maxColorA * 100 * 100) / 100;
  if (fate < rate) return;
  // Set before the node is hidden and the handler called, so whatever they trigger finds the layer
  // finished. The handler must leave this object alive, because the callers read its fields
  // afterwards.
  isEndEraser = true;
  node()->SetActive(false);
  if (eraserEndEvent) eraserEndEvent(this);
}

}  // namespace pellumo
