#include "tools/emoji/EmojiRasterizer.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pellumo::tools {

namespace {

struct Glyph {
  std::vector<uint32_t> pixels;  // premultiplied ARGB32, as cairo wants
  int width = 0, height = 0;
  double advance = 0;            // pixels
};

// The glyph ids HarfBuzz gives for `codepoints` in `font`.
std::vector<unsigned> Shape(hb_font_t* font, const std::u32string& codepoints) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(codepoints.data()),
                      static_cast<int>(codepoints.size()), 0, static_cast<int>(codepoints.size()));
  hb_buffer_guess_segment_properties(buffer);
  // Variation selectors and joiners left over after shaping must vanish, not become glyph 0.
  hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  std::vector<unsigned> glyphs;
  for (unsigned i = 0; i < count; ++i) glyphs.push_back(infos[i].codepoint);
  hb_buffer_destroy(buffer);
  return glyphs;
}

}  // namespace

struct EmojiRasterizer::State {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  // The picture the font draws for a pair of regional indicators that names no country it knows
  // (a generic flag); 0 when the font has none.
  unsigned unknownFlagGlyph = 0;
  ~State() {
    if (font) hb_font_destroy(font);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

EmojiRasterizer::~EmojiRasterizer() = default;

std::unique_ptr<EmojiRasterizer> EmojiRasterizer::Open(const std::string& fontPath,
                                                       std::string& error) {
  std::unique_ptr<EmojiRasterizer> r(new EmojiRasterizer());
  r->state_ = std::make_unique<State>();
  State& s = *r->state_;
  if (FT_Init_FreeType(&s.library) != 0) {
    error = "FreeType did not initialise";
    return nullptr;
  }
  if (FT_New_Face(s.library, fontPath.c_str(), 0, &s.face) != 0) {
    error = "cannot open the font " + fontPath;
    return nullptr;
  }
  // Bitmap colour fonts have fixed strikes only; FT_Set_Char_Size would fail.
  if (s.face->num_fixed_sizes > 0) {
    if (FT_Select_Size(s.face, 0) != 0) {
      error = "cannot select the bitmap strike of " + fontPath;
      return nullptr;
    }
  } else if (FT_Set_Pixel_Sizes(s.face, 0, 128) != 0) {
    error = "cannot size the font " + fontPath;
    return nullptr;
  }
  s.font = hb_ft_font_create_referenced(s.face);
  // "XX" is reserved and never assigned to a country, so whatever the font draws for it is its
  // stand-in for every flag it lacks.
  const std::vector<unsigned> unknown = Shape(s.font, U"\U0001F1FD\U0001F1FD");
  if (unknown.size() == 1) s.unknownFlagGlyph = unknown.front();
  return r;
}

std::string EmojiRasterizer::Render(const std::u32string& codepoints, int size,
                                    const std::string& pngPath, unsigned* glyphId) {
  State& s = *state_;
  std::vector<Glyph> glyphs;
  std::string error;
  unsigned drawnGlyph = 0;
  for (const unsigned gid : Shape(s.font, codepoints)) {
    if (gid == 0) {
      error = "the font has no glyph for this sequence";
      break;
    }
    if (gid == s.unknownFlagGlyph) {
      error = "the font has no flag for this country code (it would draw its unknown-flag picture)";
      break;
    }
    if (FT_Load_Glyph(s.face, gid, FT_LOAD_COLOR) != 0) {
      error = "cannot load glyph " + std::to_string(gid);
      break;
    }
    const FT_Bitmap& bm = s.face->glyph->bitmap;
    if (bm.width == 0 || bm.rows == 0) continue;  // joiners and selectors that stayed separate
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA) {
      error = "glyph " + std::to_string(gid) + " is not a colour bitmap";
      break;
    }
    Glyph g;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.advance = static_cast<double>(s.face->glyph->advance.x) / 64.0;
    g.pixels.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    // FreeType's BGRA is premultiplied, byte order B, G, R, A: on a little-endian machine that is
    // exactly cairo's native-endian ARGB32 word.
    for (int y = 0; y < g.height; ++y) {
      const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
      std::memcpy(&g.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width)], row,
                  static_cast<std::size_t>(g.width) * 4);
    }
    glyphs.push_back(std::move(g));
    drawnGlyph = gid;
  }
  if (error.empty() && glyphs.empty()) error = "the sequence draws nothing";
  if (!error.empty()) return error;
  if (glyphs.size() > 1) {
    // A sequence that is not one glyph in this font: it would show as separate pictures.
    return "the sequence shapes to " + std::to_string(glyphs.size()) +
           " separate glyphs, not one picture";
  }

  if (glyphId) *glyphId = drawnGlyph;
  const Glyph& g = glyphs.front();
  cairo_surface_t* src = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(g.pixels.data())), CAIRO_FORMAT_ARGB32,
      g.width, g.height, g.width * 4);
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(dst);
  // A margin of 1/32 of the side keeps the picture's edge off the sprite's border, so bilinear
  // sampling at run time never smears against the edge.
  const double margin = size / 32.0;
  const double scale = std::min((size - 2 * margin) / g.width, (size - 2 * margin) / g.height);
  cairo_translate(cr, (size - g.width * scale) / 2.0, (size - g.height * scale) / 2.0);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, src, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(dst, pngPath.c_str());
  cairo_surface_destroy(dst);
  cairo_surface_destroy(src);
  if (status != CAIRO_STATUS_SUCCESS) return "cannot write " + pngPath;
  return {};
}

}  // namespace pellumo::tools
