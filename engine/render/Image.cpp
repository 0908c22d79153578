/*
 * Draws a sprite or a flat colour into a node's rectangle and answers pointer hits against the
 * same area. Draw fits the rectangle through DrawRect, settles tint and texture, then emits a
 * single quad or hands over to DrawSliced or DrawFilled. HitsAt uses DrawRect too, so a change
 * there moves both the picture and its hit area. Texture coordinates run downwards while node
 * space runs upwards, hence the flips of v throughout.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/context/EngineContext.h"
#include "engine/platform/Bitmap.h"
#include "engine/render/DrawContext.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/FieldReader.h"

namespace engine {

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  sprite_ = std::move(sprite);
  // Reads the member, not the parameter, which the move above has left empty.
  spriteName_ = sprite_ ? sprite_->name : std::string();
}

void Image::SetSprite(const std::string& path) {
  // The name is kept even when no engine is available or the load yields nothing, so spriteName()
  // can be set while sprite() is null.
  spriteName_ = path;
  EngineContext* engine = EngineContext::TryGet();
  sprite_ = (engine && !path.empty()) ? engine->resources().GetSprite(path) : nullptr;
}

void Image::SetNativeSize() {
  if (sprite_ && node()) node()->SetSize(sprite_->size());
}

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

void Image::Deserialize(FieldReader& reader) {
  Graphic::Deserialize(reader);
  // Without this check, data that lacks the key would pass an empty path to SetSprite and clear
  // the current sprite.
  if (reader.Has("sprite")) {
    std::string path;
    reader.Read("sprite", path);
    SetSprite(path);
  }
  reader.ReadEnum("imageType", type_, {{"simple", Type::kSimple}, {"sliced", Type::kSliced}, {"filled", Type::kFilled}});
  reader.ReadEnum("fillMethod", fillMethod_,
                  {{"horizontal", FillMethod::kHorizontal},
                   {"vertical", FillMethod::kVertical},
                   {"radial360", FillMethod::kRadial360}});
  // Goes through a local so that the loaded value gets SetFillAmount's clamp: 1.5 ends up as 1.
  float amount = fillAmount_;
  reader.Read("fillAmount", amount);
  SetFillAmount(amount);
  reader.Read("fillOrigin", fillOrigin_);
  reader.Read("fillClockwise", fillClockwise_);
  reader.Read("preserveAspect", preserveAspect_);
  reader.Read("nativeSize", nativeSizeOnAwake_);
  reader.Read("alphaHitTestMinimumThreshold", alphaHitThreshold_);
}

bool Image::HitsAt(Vec2 p) const {
  if (alphaHitThreshold_ <= 0 || !sprite_ || sprite_->sourcePath.empty()) return true;
  if (hitPixelsOf_ != sprite_->sourcePath) {
    // Remembered before decoding, so a file that fails to decode is not tried again on each
    // pointer test; a sprite from another file triggers a new read.
    hitPixelsOf_ = sprite_->sourcePath;
    auto decoded = DecodeImageFile(sprite_->sourcePath);
    hitPixels_ = decoded ? std::make_shared<const Bitmap>(std::move(decoded).value()) : nullptr;
  }
  // A picture that cannot be read back takes the whole rectangle, as without the test.
  if (!hitPixels_ || hitPixels_->empty()) return true;
  const Rect r = DrawRect(node()->rect());
  // With preserveAspect on, the empty margins beside the fitted picture do not hit.
  if (r.width <= 0 || r.height <= 0 || !r.Contains(p)) return false;
  const Rect& src = sprite_->rect;
  const float u = (p.x - r.x) / r.width;
  const float v = 1 - (p.y - r.y) / r.height;  // rows go down, the rectangle's y goes up
  // Maps into the sprite's region of the file. The clamp matters at the far edge, where u or v is
  // 1 and the index would land one past the last pixel.
  const int x = std::clamp(static_cast<int>(src.x + u * src.width), 0, hitPixels_->width - 1);
  const int y = std::clamp(static_cast<int>(src.y + v * src.height), 0, hitPixels_->height - 1);
  // Alpha is stored as 0..255, so a threshold of 0.5 compares with 127.5: 128 hits, 127 does not.
  return hitPixels_->At(x, y).a >= alphaHitThreshold_ * 255.0f;
}

void Image::Awake() {
  if (nativeSizeOnAwake_) SetNativeSize();
}

Rect Image::DrawRect(const Rect& rect) const {
  if (!preserveAspect_ || !sprite_ || sprite_->rect.width <= 0 || sprite_->rect.height <= 0) return rect;
  float spriteAspect = sprite_->rect.width / sprite_->rect.height;
  // A rectangle without height borrows the sprite's aspect to avoid dividing by zero; it then
  // takes the else branch below.
  float rectAspect = rect.height > 0 ? rect.width / rect.height : spriteAspect;
  Rect r = rect;
  // The sprite is relatively wider: keep the width, shrink the height and centre it. A 200x100
  // sprite in a 100x100 rectangle becomes 100x50, moved up by 25. Otherwise the height is kept and
  // the width shrinks.
  if (spriteAspect > rectAspect) {
    r.height = rect.width / spriteAspect;
    r.y = rect.y + (rect.height - r.height) / 2;
  } else {
    r.width = rect.height * spriteAspect;
    r.x = rect.x + (rect.width - r.width) / 2;
  }
  return r;
}

void Image::Draw(DrawContext& context, const Affine& localToWorld) {
  Node* n = node();
  Rect rect = DrawRect(n->rect());
  if (rect.width <= 0 || rect.height <= 0) return;
  Colorf color = EffectiveColor();
  std::shared_ptr<Sprite> sprite = sprite_;
  if (sprite && gray()) {
    sprite = context.resources().GetGraySprite(sprite);
    color = Graphic::color() * stateTint();  // the picture itself is grey; keep the tint's alpha and hue
    float l = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
    color = {l, l, l, color.a};
  }
  const Texture* texture = sprite ? sprite->texture.get() : nullptr;
  if (type_ == Type::kFilled) {
    DrawFilled(context, localToWorld, texture, rect, color);
  } else if (type_ == Type::kSliced && sprite && sprite->HasBorder()) {
    DrawSliced(context, localToWorld, texture, rect, color);
  } else {
    Rect uv{0, 0, 1, 1};
    if (sprite && texture) {
      uv = {sprite->rect.x / texture->width(), sprite->rect.y / texture->height(), sprite->rect.width / texture->width(),
            sprite->rect.height / texture->height()};
    }
    context.Quad(localToWorld, texture, rect, uv, color);
  }
}

// Cuts the rectangle and the sprite region at four x and four y positions, giving a 3x3 grid whose
// corners keep their border size. Expects sprite_ to be set, which Draw checks first.
void Image::DrawSliced(DrawContext& context, const Affine& m, const Texture* texture, const Rect& rect, Colorf color) {
  const Sprite& s = *sprite_;
  float tw = texture ? static_cast<float>(texture->width()) : s.rect.width;
  float th = texture ? static_cast<float>(texture->height()) : s.rect.height;
  // Borders shrink together when the rectangle is smaller than the two borders.
  float l = s.borderLeft, r = s.borderRight, b = s.borderBottom, t = s.borderTop;
  // Borders of 20 + 20 in a rectangle 30 wide scale by 0.75 to 15 + 15, leaving no middle column.
  // The texture cuts below stay unscaled, so the whole border art is squeezed rather than cropped.
  float sx = (l + r) > rect.width ? rect.width / (l + r) : 1.0f;
  float sy = (b + t) > rect.height ? rect.height / (b + t) : 1.0f;
  float xs[4] = {rect.x, rect.x + l * sx, rect.x + rect.width - r * sx, rect.x + rect.width};
  float ys[4] = {rect.y, rect.y + b * sy, rect.y + rect.height - t * sy, rect.y + rect.height};
  // Texture coordinates: y down in the texture, so the bottom border is at the larger v.
  float us[4] = {s.rect.x / tw, (s.rect.x + l) / tw, (s.rect.x + s.rect.width - r) / tw, (s.rect.x + s.rect.width) / tw};
  float vs[4] = {(s.rect.y + s.rect.height) / th, (s.rect.y + s.rect.height - b) / th, (s.rect.y + t) / th,
                 s.rect.y / th};
  if (context.canvasToScreen().IsAxisAligned() && m.IsAxisAligned()) {
    // Unrotated: nine quads, which a renderer can blit, cost far less than one triangle mesh in
    // a software renderer (and the same on a GPU). Their shared edges are put on whole output
    // pixels once, here, so neighbouring quads meet exactly: rounded one by one at a fractional
    // scale they would leave a pixel's gap (or a double-blended line) between them.
    Affine toScreen = context.canvasToScreen() * m;
    // The snap divides by these scales, so it is skipped when either is near zero. At scale 1.5
    // with no offset, x = 11 lands on 16.5, rounds to 17 and goes back to about 11.33 local units.
    if (std::fabs(toScreen.a) > 1e-6f && std::fabs(toScreen.d) > 1e-6f) {
      for (float& x : xs) x = (std::round(toScreen.a * x + toScreen.tx) - toScreen.tx) / toScreen.a;
      for (float& y : ys) y = (std::round(toScreen.d * y + toScreen.ty) - toScreen.ty) / toScreen.d;
    }
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        // Drops cells with no area, such as the column of a zero-width border or a middle squeezed
        // away.
        if (cell.width <= 0 || cell.height <= 0) continue;
        Rect cuv{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
        context.Quad(m, texture, cell, cuv, color);
      }
    }
    return;
  }
  std::vector<Vec2> pos, uv;
  std::vector<int> idx;
  pos.reserve(16);
  uv.reserve(16);
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      pos.push_back({xs[i], ys[j]});
      uv.push_back({us[i], vs[j]});
    }
  }
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // Vertices are stored in rows of four from the bottom, so a + 1 is the right neighbour and a
      // + 4 the one above. The centre cell uses 5, 6, 10 and 9.
      int a = j * 4 + i, bq = a + 1, c = a + 5, d = a + 4;
      idx.insert(idx.end(), {a, bq, c, a, c, d});
    }
  }
  context.Triangles(m, texture, pos, uv, idx, color);
}

void Image::DrawFilled(DrawContext& context, const Affine& m, const Texture* texture, const Rect& rect, Colorf color) {
  if (fillAmount_ <= 0) return;
  Rect suv{0, 0, 1, 1};
  if (sprite_ && texture) {
    suv = {sprite_->rect.x / texture->width(), sprite_->rect.y / texture->height(),
           sprite_->rect.width / texture->width(), sprite_->rect.height / texture->height()};
  }
  // Maps a point of the full rectangle to the sprite region, so a partial fill crops the picture
  // instead of squeezing it.
  auto uvOf = [&](Vec2 p) {
    float fx = (p.x - rect.x) / rect.width, fy = (p.y - rect.y) / rect.height;
    return Vec2{suv.x + fx * suv.width, suv.y + (1 - fy) * suv.height};
  };
  if (fillMethod_ == FillMethod::kHorizontal || fillMethod_ == FillMethod::kVertical) {
    Rect r = rect;
    if (fillMethod_ == FillMethod::kHorizontal) {
      r.width = rect.width * fillAmount_;
      // Origin 1 anchors the fill at the far side: a quarter of a 100-wide rectangle covers x 75
      // to 100.
      if (fillOrigin_ == 1) r.x = rect.x + rect.width - r.width;
    } else {
      r.height = rect.height * fillAmount_;
      if (fillOrigin_ == 1) r.y = rect.y + rect.height - r.height;
    }
    Vec2 a = uvOf({r.x, r.y + r.height}), b = uvOf({r.x + r.width, r.y});
    context.Quad(m, texture, r, {a.x, a.y, b.x - a.x, b.y - a.y}, color);
    return;
  }
  // Clock wipe: a fan from the centre, starting at the origin side and sweeping fillAmount of a
  // full turn, clockwise or not. The fan follows the rectangle's edge, adding a vertex at every
  // corner it passes.
  Vec2 c = rect.center();
  float hw = rect.width / 2, hh = rect.height / 2;
  // Degrees counterclockwise from the right, y up, indexed by origin: bottom, right, top, left. A
  // clockwise sweep is therefore negative.
  static const float kStart[4] = {-90, 0, 90, 180};
  float start = kStart[std::clamp(fillOrigin_, 0, 3)];
  float sweep = fillAmount_ * 360.0f * (fillClockwise_ ? -1.0f : 1.0f);
  auto edgePoint = [&](float deg) {
    float a = deg * kDegToRad, cs = std::cos(a), sn = std::sin(a);
    // The ray meets a vertical side at hw/|cos| and a horizontal one at hh/|sin|; the nearer is
    // the rectangle's edge. The large constant rules out sides the ray runs parallel to.
    float t = std::min(std::fabs(cs) > 1e-6f ? hw / std::fabs(cs) : 1e9f, std::fabs(sn) > 1e-6f ? hh / std::fabs(sn) : 1e9f);
    return Vec2{c.x + cs * t, c.y + sn * t};
  };
  std::vector<float> angles{start};
  float cornerAngles[4] = {std::atan2(hh, hw) / kDegToRad, 180 - std::atan2(hh, hw) / kDegToRad,
                           -180 + std::atan2(hh, hw) / kDegToRad, -std::atan2(hh, hw) / kDegToRad};
  std::vector<float> passes;
  for (float corner : cornerAngles) {
    // The offset from the start along the sweep direction, in [0, 360).
    float off = (corner - start) * (sweep < 0 ? -1.0f : 1.0f);
    // fmod keeps the sign of its input, so the second pass is what turns -45 into 315.
    off = std::fmod(std::fmod(off, 360.0f) + 360.0f, 360.0f);
    // Corners exactly at either end are left out because start and end get their own vertices.
    // From the top of a square, a clockwise quarter sweeps 90 degrees: the corner at 45 has offset
    // 45 and passes, giving angles 90, 45, 0.
    if (off > 0 && off < std::fabs(sweep)) passes.push_back(off);
  }
  // The corners must follow sweep order, or the fan's triangles would overlap.
  std::sort(passes.begin(), passes.end());
  for (float off : passes) angles.push_back(start + off * (sweep < 0 ? -1.0f : 1.0f));
  angles.push_back(start + sweep);
  std::vector<Vec2> pos{c}, uv{uvOf(c)};
  for (float a : angles) {
    Vec2 p = edgePoint(a);
    pos.push_back(p);
    uv.push_back(uvOf(p));
  }
  std::vector<int> idx;
  // Vertex 0 is the centre; each triangle joins it to two neighbouring edge points.
  for (size_t i = 1; i + 1 < pos.size(); ++i) idx.insert(idx.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
  context.Triangles(m, texture, pos, uv, idx, color);
}

}  // namespace engine
