#pragma once

#include <functional>

#include "engine/base/Math.h"
#include "engine/input/PointerHandlers.h"
#include "engine/scene/Component.h"

namespace engine {
class RawImage;
class WritableTexture;
}  // namespace engine

namespace pellumo {

// A scratch-off layer on a raw-image widget showing a dirt picture: pressing and dragging on it
// rubs the picture's pixels clear along the finger's path (smoothed through the last points), and
// once `rate` percent of its pixels are clear it is finished: it hides and calls eraserEndEvent.
// Pixels clear in the starting picture can never be rubbed, so a layer can be finished only if at
// least `rate` percent of its picture is opaque.
//
// The widget's rect maps onto the picture; positions are converted from the canvas into the
// widget's own space and then to picture pixels, so the brush is in picture pixels whatever the
// widget's size on screen.
//
// Template fields: uiTex (path of the RawImage; default this node's), brushSize (20), rate (90).
class EraseMask : public engine::Component,
                  public engine::PointerDownHandler,
                  public engine::PointerUpHandler,
                  public engine::BeginDragHandler,
                  public engine::DragHandler {
 public:
  bool isStartEraser = false;
  bool isEndEraser = false;
  std::function<void()> eraserStartEvent;
  std::function<void(EraseMask*)> eraserEndEvent;
  engine::RawImage* uiTex = nullptr;
  int brushSize = 20;
  int rate = 90;
  engine::WritableTexture* myTex = nullptr;
  int mWidth = 0, mHeight = 0;
  double fate = 0;
  float maxColorA = 0;
  float colorA = 0;
  bool startDraw = false;
  bool twoPoints = false;
  engine::Vec2 lastPos, penultPos;
  float radius = 12;
  float distance = 1;

  static constexpr float kCheckSeconds = 0.2f;

  // Rubs the brush out around a canvas point (the pointer's position).
  void ScratchAt(engine::Vec2 canvasPoint);
  // The progress check: finishes the layer once `rate` percent is clear.
  void CheckProgress();

  void OnPointerDown(const engine::PointerEventData& event) override;
  void OnPointerUp(const engine::PointerEventData& event) override;
  void OnBeginDrag(const engine::PointerEventData&) override {}
  void OnDrag(const engine::PointerEventData& event) override;

  void Deserialize(engine::FieldReader& reader) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ScheduleCheck();
  bool checking_ = false;
};

}  // namespace pellumo
