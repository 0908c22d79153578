// Text layout, measurement, ellipsis and render caching with the real fonts, headless.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "engine/platform/Font.h"
#include "engine/render/Text.h"
#include "engine/render/TextLayout.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/template/Templates.h"
#include "engine/testing/TestDriver.h"

#include <nlohmann/json.hpp>

using engine::Node;
using engine::Text;
using engine::Vec2;

namespace {

// Plain ASCII, so a character count is also a byte offset. The tests rely on that when they pass a
// fitting count straight to substr.
const std::string kLong =
    "Answer trivia questions judged by the game server, fight quiz duels in real time, climb a ladder of "
    "picture puzzles and collect daily rewards on the way.";
// The UTF-8 bytes of the single character U+2026: three bytes in std::string::size, but one in
// Utf8Length.
const char* kEllipsis = "\xE2\x80\xA6";

// Gives a test a headless engine and hangs its texts under the scene root. The default font size
// and alignment are fixed in MakeText, so two texts made here differ only in size, content and
// wrapping.
class TextTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can use driver without
  // checking it.
  void SetUp() override {
    auto made = engine::TestDriver::Create();
    ASSERT_TRUE(made) << made.error().message;
    driver = std::move(made).value();
  }
  // Adds a new child of the root on every call, so texts made earlier in a test stay in the scene.
  // The size delta is the rectangle's size as long as the new node's anchors are not stretched.
  Text* MakeText(Vec2 size, const std::string& value, bool wrap = true) {
    Node* n = driver->engine().scene().root()->CreateChild("text");
    n->SetSizeDelta(size);
    auto* t = n->AddComponent<Text>();
    t->SetFontSize(30);
    t->SetWrap(wrap);
    t->SetAlignment(engine::TextAlign::kUpperLeft);
    t->SetText(value);
    return t;
  }
  // Looks the font up by the text's own font and size, so widths measured with it are comparable
  // with the text's own layout.
  engine::Font& FontOf(const Text& t) {
    engine::Font* f = driver->engine().resources().fonts()->Get(t.font(), t.fontSize());
    EXPECT_TRUE(f);
    return *f;
  }

  // gtest constructs a new fixture object for each test, so no scene or render count carries over
  // from one test to the next.
  std::unique_ptr<engine::TestDriver> driver;
};

TEST_F(TextTest, OneLineFitsTheCharactersUpToTheRightEdge) {
  Text* t = MakeText({260, 60}, kLong, /*wrap=*/false);
  engine::Font& font = FontOf(*t);
  size_t fit = t->VisibleCharacterCount();
  // More than 3 keeps the unsigned fit - 3 below from wrapping round. The next check makes sure
  // something is cut off, so that the prefix of fit + 1 characters really is longer.
  ASSERT_GT(fit, 3u);
  ASSERT_LT(fit, kLong.size());
  // Exactly the longest prefix that is no wider than the rectangle.
  EXPECT_LE(font.MeasureWidth(kLong.substr(0, fit)), 260);
  // Together with the line above this pins the count from both sides: fit characters stay within
  // 260 and one more passes it.
  EXPECT_GT(font.MeasureWidth(kLong.substr(0, fit + 1)), 260);
  // The shortening gives up three fitting characters and appends one ellipsis. With a fit of 20,
  // for example, 17 characters stay and the result is 18 characters long.
  t->SetTextWithEllipsis(kLong);
  EXPECT_EQ(t->text(), kLong.substr(0, fit - 3) + kEllipsis);
  EXPECT_EQ(t->VisibleCharacterCount(), engine::Utf8Length(t->text())) << "the shortened text fits whole";
}

TEST_F(TextTest, WrappedTextFitsTheLinesThatFitItsHeight) {
  // This tiny text only serves to fetch the font. MakeText gives the later texts the same font
  // size, so its line skip holds for them too.
  engine::Font& font = FontOf(*MakeText({10, 10}, "x"));
  int line = font.lineSkip();
  struct Case {
    int lines;  // rectangle height in lines
  };
  // The rectangle is an exact multiple of the line skip, so 2 means room for two lines and nothing
  // left for a third.
  for (Case c : {Case{1}, Case{2}, Case{3}}) {
    Text* t = MakeText({300, static_cast<float>(line * c.lines)}, kLong);
    // Read before SetTextWithEllipsis replaces the text, because the checks below need the count
    // for the full string.
    size_t fit = t->VisibleCharacterCount();
    // The fitting characters are whole lines: laying out just them takes exactly that many.
    Text* probe = MakeText({300, 2000}, kLong.substr(0, fit));
    // The probe is 2000 high, so its height does not limit it and the preferred height shows how
    // many lines the fitting prefix takes.
    EXPECT_NEAR(probe->PreferredSize().y, line * c.lines, 1) << c.lines << " lines";
    // Spaces at a break stay on their line; the next word needs a line more.
    size_t wordEnd = kLong.find(' ', kLong.find_first_not_of(' ', fit));
    // wordEnd skips spaces from the cut onwards and then runs to the end of the next word. Adding
    // only the spaces would not prove anything, since they can hang on the last line.
    Text* more = MakeText({300, 2000}, kLong.substr(0, wordEnd));
    EXPECT_GT(more->PreferredSize().y, line * c.lines + 1) << "one more word needs one more line";
    t->SetTextWithEllipsis(kLong);
    EXPECT_EQ(t->text(), kLong.substr(0, fit - 3) + kEllipsis);
  }
  // The opposite case: with 2000 units of height nothing has to go, so no ellipsis may be added
  // either.
  Text* roomy = MakeText({300, 2000}, "");
  roomy->SetTextWithEllipsis(kLong);
  EXPECT_EQ(roomy->text(), kLong) << "a text that fits stays whole";
}

// Compares a plain and a tagged copy of the same words in equal rectangles, so any difference in
// the count could only come from the markup.
TEST_F(TextTest, EllipsisKeepsTagsAndCountsOnlyVisibleCharacters) {
  std::string rich = "<color=#FF0000>" + kLong + "</color>";
  Text* plain = MakeText({260, 60}, "", false);
  Text* tagged = MakeText({260, 60}, "", false);
  // The candidate string is passed in while both texts are still empty, so the count is about the
  // argument and not about the current text.
  size_t fit = plain->CountFittingCharacters(kLong);
  EXPECT_EQ(tagged->CountFittingCharacters(rich), fit);
  tagged->SetTextWithEllipsis(rich);
  // The opening tag survives and the three characters are taken from the visible words. The
  // closing tag lay beyond the cut and is not put back.
  EXPECT_EQ(tagged->text(), "<color=#FF0000>" + kLong.substr(0, fit - 3) + kEllipsis);
}

TEST_F(TextTest, LinesBreakAtSpacesAndNewlinesAndNeverPassTheWidth) {
  // The input mixes the hard cases: ordinary wrapping, a single newline, a double newline that
  // leaves an empty line, and a word too long for 240 units.
  Text* t = MakeText({240, 1000}, kLong + "\nSecond paragraph\n\nAnd a Supercalifragilisticexpialidocious word");
  engine::Font& font = FontOf(*t);
  // The layout is built directly rather than through the component, to get at its lines. The
  // callback returns the same font for whatever size is asked, which is enough here because the
  // text has no size tags.
  auto layout = engine::TextLayout::Build(
      engine::RichText::Parse(t->text()), [&](int) { return &font; }, {30, 1, 240, true, 1});
  size_t chars = 0;
  std::string rebuilt;
  for (const auto& line : layout.lines()) {
    EXPECT_LE(line.width, 240);
    // Each line must start where the previous one ended. With the total checked after the loop,
    // this rules out gaps and overlaps, and it means that spaces and newlines at a break are
    // counted in some line as well.
    EXPECT_EQ(line.firstChar, chars);
    chars += line.charCount;
    for (const auto& p : line.pieces) rebuilt += p.text;
    // The bar marks a line end. A word split over two lines then has a bar inside it and can no
    // longer be found whole.
    rebuilt += '|';
  }
  EXPECT_EQ(chars, engine::Utf8Length(t->text())) << "every character belongs to one line";
  // The first part of the long word must still be in one piece, so the word is cut near the edge
  // and not broken up early.
  EXPECT_NE(rebuilt.find("Supercalifragil"), std::string::npos);
  EXPECT_EQ(rebuilt.find("Supercalifragilisticexpialidocious"), std::string::npos)
      << "a word wider than the line is cut between characters";
  // The paragraph break and the empty line in between are lines of their own.
  bool sawEmpty = false;
  // An empty line shows up as a line without pieces, not as a missing line.
  for (const auto& line : layout.lines()) sawEmpty = sawEmpty || line.pieces.empty();
  EXPECT_TRUE(sawEmpty);
}

// The tag doubles the default size of 30. The factor 1.5 asks for clearly taller lines without
// tying the test to the font's exact metrics.
TEST_F(TextTest, SizeTagsMakeTallerLines) {
  Text* small = MakeText({600, 400}, "one line");
  Text* big = MakeText({600, 400}, "one <size=60>line</size>");
  EXPECT_GT(big->PreferredSize().y, small->PreferredSize().y * 1.5f);
  EXPECT_GT(big->PreferredSize().x, small->PreferredSize().x);
}

// Seven characters have eight caret places: index 0 is before the first character and index 7
// after the last, so the loop includes 7.
TEST_F(TextTest, CaretMovesAlongTheLine) {
  Text* t = MakeText({600, 100}, "abc def");
  // Starts far to the left so that the first caret passes wherever the line begins, even at a
  // negative x.
  float previous = -1e9f;
  for (size_t i = 0; i <= 7; ++i) {
    engine::Rect caret = t->CaretRect(i);
    EXPECT_GT(caret.x, previous) << "caret " << i;
    previous = caret.x;
    EXPECT_GT(caret.height, 0);
  }
  // The distance from the first to the last caret place is the line's width, which ties the caret
  // positions to the measured size.
  EXPECT_NEAR(t->CaretRect(7).x - t->CaretRect(0).x, t->PreferredSize().x, 1.0f);
}

// Watches renderCount to tell when a text is drawn anew and when its earlier rendering is used
// again. The tagged text is there because its own colours could make it behave differently from
// the plain one.
TEST_F(TextTest, RendersOnlyWhenItsPixelsChange) {
  Text* plain = MakeText({400, 60}, "Coins: 10");
  Text* tagged = MakeText({400, 60}, "<color=#FFD23F>Coins</color>: 10");
  // Two frames without a change in between: a count of 1 afterwards shows that the second frame
  // drew nothing anew.
  driver->engine().Render();
  driver->engine().Render();
  EXPECT_EQ(plain->renderCount(), 1);
  EXPECT_EQ(tagged->renderCount(), 1);
  // The counts are running totals since the start of the test, not renders per step. A step that
  // should cost nothing repeats the numbers of the row before.
  struct Step {
    const char* what;
    std::function<void()> change;
    int plainRenders, taggedRenders;  // after the change and a frame
  };
  // The order matters, because each row builds on the state and totals of the one before. Alpha,
  // position and scale leave both at 1, while a new colour takes both to 2. Inserting a row that
  // renders means raising the numbers in the rows after it.
  const Step steps[] = {
      {"the same text again", [&] { plain->SetText("Coins: 10"); }, 1, 1},
      {"alpha", [&] { plain->SetAlpha(0.5f); tagged->SetAlpha(0.5f); }, 1, 1},
      {"moved and scaled", [&] { plain->node()->SetLocalScale({1.2f, 1.2f}); plain->node()->SetAnchoredPosition({0, 50}); }, 1, 1},
      {"colour", [&] { plain->SetColor({1, 0, 0, 0.5f}); tagged->SetColor({0, 0, 1, 0.5f}); }, 2, 2},
      {"new words", [&] { plain->SetText("Coins: 11"); }, 3, 2},
      {"grey", [&] { tagged->SetGray(true); }, 3, 3},
      {"narrower (wraps elsewhere)", [&] { tagged->node()->SetSizeDelta({120, 60}); }, 3, 4},
  };
  // A change alone does not count: the render happens in the frame that follows, so each step is
  // followed by one.
  for (const Step& step : steps) {
    step.change();
    driver->engine().Render();
    EXPECT_EQ(plain->renderCount(), step.plainRenders) << step.what;
    EXPECT_EQ(tagged->renderCount(), step.taggedRenders) << step.what;
  }
}

TEST_F(TextTest, ColourTagsPaintTheirCharacters) {
  Node* bg = driver->engine().scene().root()->CreateChild("bg");
  bg->SetAnchors({0, 0}, {1, 1});
  bg->SetSizeDelta({0, 0});
  // Three equal letters on each side and centred alignment put the change from red to blue on the
  // middle of the screen, which is what the pixel counts below are split by.
  Text* t = MakeText({600, 200}, "<size=120><color=#FF0000>III</color><color=#0000FF>III</color></size>", false);
  t->SetAlignment(engine::TextAlign::kMiddleCenter);
  auto shot = driver->engine().Screenshot();
  ASSERT_TRUE(shot) << shot.error().message;
  const engine::Bitmap& b = shot.value();
  // Count strongly red and strongly blue pixels left and right of the centre line.
  int redLeft = 0, redRight = 0, blueLeft = 0, blueRight = 0;
  // Only a band of 160 rows about the middle is scanned, where the single centred line lies.
  for (int y = b.height / 2 - 80; y < b.height / 2 + 80; ++y) {
    for (int x = 0; x < b.width; ++x) {
      engine::Color c = b.At(x, y);
      // The thresholds accept only nearly pure colours, so a blended pixel at a letter's edge may
      // count for neither.
      bool red = c.r > 200 && c.b < 80, blue = c.b > 200 && c.r < 80;
      (x < b.width / 2 ? redLeft : redRight) += red;
      (x < b.width / 2 ? blueLeft : blueRight) += blue;
    }
  }
  // A minimum for the expected side and exactly zero for the other: a tag that spilled over to the
  // wrong letters would show up as pixels across the middle.
  EXPECT_GT(redLeft, 500);
  EXPECT_GT(blueRight, 500);
  EXPECT_EQ(redRight, 0);
  EXPECT_EQ(blueLeft, 0);
}

// ---- Outline and shadow, set as template fields ----

class TextEffectsTest : public TextTest {
 protected:
  // A big "H" in a text built from template fields over a grey screen; returns the screenshot.
  engine::Bitmap Draw(const nlohmann::json& textFields) {
    Node* root = driver->engine().scene().root();
    // Destroy leaves a node in the tree until the end of the frame, so the indices stay valid
    // while the loop runs.
    for (size_t i = 0; i < root->childCount(); ++i) root->child(i)->Destroy();
    // Runs the frame that really removes the old children. Without it a second Draw in the same
    // test would still have the earlier letter on the screen.
    driver->RunFrames(1);
    // The grey image is stretched over the screen as a known background, and the text under test
    // is its child, so it is drawn on top of it.
    nlohmann::json tree = {
        {"name", "screen"},
        {"rect", {{"anchor", "stretch"}}},
        {"components", nlohmann::json::array({{{"type", "Image"}, {"sprite", "Texture/white"}, {"color", "#808080"}}})},
        {"children", nlohmann::json::array({{{"name", "label"},
                                             {"rect", {{"size", {400, 300}}}},
                                             {"components", nlohmann::json::array({textFields})}}})}};
    auto built = driver->engine().templates().BuildFromJson(tree, "text effects");
    EXPECT_TRUE(built) << built.error().message;
    // Ownership of the built tree moves to the root, where the next Draw finds and destroys it.
    if (built) root->AddChild(std::move(built).value());
    auto shot = driver->engine().Screenshot();
    EXPECT_TRUE(shot) << shot.error().message;
    // On failure an empty bitmap is returned, so the caller's later checks still have an object to
    // work on.
    return shot ? shot.value() : engine::Bitmap{};
  }
  // The common starting point. It returns a new object each time, so a test can add outline or
  // shadow fields without affecting the next one.
  static nlohmann::json Letter() {
    return {{"type", "Text"}, {"text", "H"}, {"fontSize", 160}, {"color", "#FFFFFF"}, {"wrap", false}};
  }
  // The box of the pixels that pass `match`, as {left, top, right, bottom}; left > right when none.
  static std::array<int, 4> Box(const engine::Bitmap& b, const std::function<bool(engine::Color)>& match) {
    // Starts inside out, so the first match sets all four sides through min and max. Without a
    // match the left side stays at the width and the right at -1, which the ASSERT_LT checks on
    // sides 0 and 2 catch.
    std::array<int, 4> box{b.width, b.height, -1, -1};
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        if (match(b.At(x, y))) box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
  }
  // A little below full white is accepted, but no background or coloured rim pixel comes near 240
  // in all three channels.
  static bool White(engine::Color c) { return c.r > 240 && c.g > 240 && c.b > 240; }
  // Must equal the #808080 of the background in Draw exactly (0x80 is 128). Anything else counts
  // as ink, however faint.
  static bool Grey(engine::Color c) { return c.r == 128 && c.g == 128 && c.b == 128; }
};

TEST_F(TextEffectsTest, OutlineGrowsTheLettersByItsWidthInItsColour) {
  engine::Bitmap plain = Draw(Letter());
  // The letter's box without an outline is the reference: the white box must stay the same for
  // each width and the rim is measured outwards from it.
  auto letters = Box(plain, White);
  ASSERT_LT(letters[0], letters[2]) << "the letter is drawn";
  for (int width : {2, 4, 7}) {
    nlohmann::json fields = Letter();
    fields["outlineColor"] = "#FF0000";
    fields["outlineWidth"] = width;
    engine::Bitmap b = Draw(fields);
    // Takes in the letter, the rim and its soft edge, since only untouched background is left out.
    auto inked = Box(b, [](engine::Color c) { return !Grey(c); });
    // Compares channels instead of asking for pure red, so that rim pixels half blended with grey
    // or white count too.
    auto red = Box(b, [](engine::Color c) { return c.r > c.g + 40 && c.r > c.b + 40; });
    EXPECT_EQ(Box(b, White), letters) << "the letters keep their place and colour, width " << width;
    for (int side = 0; side < 4; ++side) {
      // Left and top grow towards smaller coordinates, right and bottom towards larger ones, hence
      // the swapped subtraction. With width 4, a left side going from 100 to 96 and a right side
      // from 200 to 204 both give 4.
      int grown = side < 2 ? letters[side] - inked[side] : inked[side] - letters[side];
      EXPECT_NEAR(grown, width, 1) << "side " << side << ", width " << width;
      EXPECT_NEAR(red[side], inked[side], 1) << "the rim is the outline's colour, side " << side;
    }
  }
  nlohmann::json none = Letter();
  // The last two digits are the alpha, here 0. The picture must then cover the same box as the
  // letter without any outline.
  none["outlineColor"] = "#FF000000";
  EXPECT_EQ(Box(Draw(none), [](engine::Color c) { return !Grey(c); }), Box(plain, [](engine::Color c) { return !Grey(c); }))
      << "a clear outline draws nothing";
}

TEST_F(TextEffectsTest, ShadowFallsUnderTheOutlinedLettersAndBlurSoftensIt) {
  nlohmann::json outlined = Letter();
  outlined["outlineColor"] = "#0000FF";
  outlined["outlineWidth"] = 3;
  auto blue = [](engine::Color c) { return c.b > 200 && c.r < 60 && c.g < 60; };
  // The outer box of the blue rim is also the box of the whole outlined shape, and so the
  // reference for where its shadow should fall.
  auto outline = Box(Draw(outlined), blue);
  auto shadowed = outlined;
  shadowed["shadowColor"] = "#000000";
  shadowed["shadowOffset"] = {5, -8};
  // Leaves out the grey background at 128, the blue rim and the white letter, so only the shadow
  // is left.
  auto dark = [](engine::Color c) { return c.r < 100 && c.g < 100 && c.b < 100; };
  auto hard = Box(Draw(shadowed), dark);
  ASSERT_LT(outline[0], outline[2]) << "the outline is drawn";
  // The shadow is the outlined shape moved right 5 and down 8 (canvas y points up).
  EXPECT_NEAR(hard[2], outline[2] + 5, 2);
  // Bitmap rows count downwards, so the canvas offset of -8 appears as +8 in the top and bottom
  // sides.
  EXPECT_NEAR(hard[3], outline[3] + 8, 2);
  EXPECT_NEAR(hard[1], outline[1] + 8, 2);
  // Taken before shadowBlur is added, because the next line changes the same fields object.
  engine::Bitmap hardShot = Draw(shadowed);
  shadowed["shadowBlur"] = 4;
  engine::Bitmap soft = Draw(shadowed);
  // The limit lies just under the background's 128, so even the faint outer part of the blur
  // counts. The blue rim is still left out by its high blue channel.
  auto touched = Box(soft, [](engine::Color c) { return c.r < 124 && c.b < 124; });
  EXPECT_GT(touched[3], hard[3] + 3) << "a blurred shadow spreads past the hard one";
  EXPECT_LT(touched[0], hard[0] - 3);
  // A soft shadow is mostly half-tones; a hard one only at its anti-aliased rim.
  auto halfTones = [](const engine::Bitmap& b) {
    int n = 0;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        engine::Color c = b.At(x, y);
        // Equal red and blue drops the outline's colour, and the range 20 to 110 leaves out both
        // full black and the plain background. The comparison adds 1 or 0.
        n += c.r == c.b && c.r > 20 && c.r < 110;
      }
    return n;
  };
  // A comparison between the two pictures, so the test does not depend on how many pixels the
  // letter happens to cover.
  EXPECT_GT(halfTones(soft), 3 * halfTones(hardShot));
}

}  // namespace
