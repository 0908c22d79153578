#pragma once
// Legibility of the labels on coloured buttons. The table resources/art/button_labels.tsv gives
// the label style of each button picture, one row "button<TAB>fill<TAB>outline" ("Texture/btn_green",
// "#FFFFFF", "#0F440A" or "-" for none; '#' starts a comment line). A button's face colours are
// those of the gradient named "body" in its SVG source where a label stands: at a quarter, half
// and three quarters of the face's height. A label reads when its letters stand at least 4.5:1
// against every face colour, or when it has an outline (at least 2 units wide) that does and the
// letters stand 4.5:1 against the outline.
//
// The same rule is applied to every text of every screen template that sits on one of the listed
// buttons (its nearest ancestor with a picture is the button), with nested templates and their
// overrides resolved and the button's colour tint applied to its faces; such a label also keeps
// the table's outline, so the buttons of one colour read alike on every screen.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Math.h"

namespace pellumo::tools {

class ButtonContrast {
 public:
  static constexpr float kMinimum = 4.5f;

  // One pair of colours checked: a label colour against a button colour.
  struct Pair {
    std::string where;   // the table's line or the template and node
    std::string button;  // the button picture
    std::string what;    // "outline on face", "fill on face", "fill on outline"
    engine::Colorf label;
    engine::Colorf background;
    float ratio = 0;
    bool passes() const { return ratio >= kMinimum; }
  };

  // `svgRoot` holds the button pictures' sources (searched recursively for <name>.svg),
  // `templatesRoot` the screen templates.
  ButtonContrast(std::filesystem::path svgRoot, std::filesystem::path templatesRoot);

  // Reads the table; a malformed row, a button listed twice or one whose picture has no face
  // gradient is an error.
  void LoadTable(std::string_view text, std::string_view source);
  // Each row's label against its button's faces.
  void CheckTable();
  // Each label on a listed button in every template under the templates root.
  void CheckTemplates();

  const std::vector<Pair>& pairs() const { return pairs_; }
  // Errors of the table and templates, and one line per pair below the minimum.
  std::vector<std::string> Problems() const;
  // The pairs as a table, for the build's log.
  std::string Report() const;

  // The colours of the gradient with id "body" of an SVG text at 1/4, 1/2 and 3/4 of its run;
  // empty when there is none.
  static std::vector<engine::Colorf> FaceColours(std::string_view svg);
  static bool ParseColour(const nlohmann::json& value, engine::Colorf& out);

 private:
  struct Style {
    engine::Colorf fill;
    engine::Colorf outline;
    bool outlined = false;
    std::string where;
  };
  void CheckLabel(const std::string& where, const std::string& button, const Style& label, engine::Colorf tint);
  // The template node with nested templates built in and overrides applied.
  nlohmann::json Resolve(const nlohmann::json& entry, int depth);
  void Walk(const nlohmann::json& node, const std::string& file, const std::string& path, const std::string& button,
            engine::Colorf tint);

  std::filesystem::path svgRoot_, templatesRoot_;
  std::map<std::string, std::vector<engine::Colorf>> faces_;  // button -> face colours
  std::map<std::string, Style> styles_;                       // the table's rows
  std::vector<Pair> pairs_;
  std::vector<std::string> errors_;
};

}  // namespace pellumo::tools
