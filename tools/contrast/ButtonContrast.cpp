/*
 * Measures how well button labels stand out from the buttons they sit on, and collects the results
 * for a report. LoadTable comes first: it fills the label styles and the face colours, sampled
 * from each button's SVG gradient, that both checks look up. CheckTable tests the table's own
 * rows, while CheckTemplates expands each screen template with Resolve and lets Walk find the
 * texts that lie on listed buttons. Both end in CheckLabel, which appends the measured colour
 * pairs. Problems and Report then read what has accumulated, without changing it.
 */
#include "tools/contrast/ButtonContrast.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/base/Contrast.h"

namespace fs = std::filesystem;

namespace pellumo::tools {

namespace {

// A file that cannot be opened gives an empty string, which the callers then meet as unparsable
// JSON or as an SVG without a gradient.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Accepts #RRGGBB or #RRGGBBAA in either letter case, with alpha 1 when it is left out. `out` is
// written only on success, so a caller's default survives a bad string.
bool ParseHex(std::string_view text, engine::Colorf& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  float channels[4] = {1, 1, 1, 1};
  // `i` stands just before each digit pair: in "#0F440A" it takes 0, 2 and 4, reading 0F, 44 and
  // 0A into channels 0, 1 and 2.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    unsigned value = 0;
    for (char ch : text.substr(i + 1, 2)) {
      int digit = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    channels[i / 2] = static_cast<float>(value) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

// Alpha is left out of the text. The buffer holds exactly the '#', six digits and the terminator.
std::string Hex(engine::Colorf c) {
  engine::Color b = c.ToColor();
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", b.r, b.g, b.b);
  return text;
}

// Returns the first component of that type, as a pointer into `node`; it is valid only while that
// tree lives unchanged.
const nlohmann::json* ComponentOf(const nlohmann::json& node, std::string_view type) {
  if (!node.contains("components")) return nullptr;
  for (const auto& c : node["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

// The node at `path` ("" the root, "a/b" by child names) inside a resolved tree.
nlohmann::json* FindNode(nlohmann::json& root, const std::string& path) {
  nlohmann::json* node = &root;
  std::stringstream parts(path);
  std::string name;
  while (std::getline(parts, name, '/')) {
    // Empty parts are skipped, so "" yields the root itself and a doubled slash does no harm.
    if (name.empty()) continue;
    nlohmann::json* next = nullptr;
    // The search does not stop at a match, so of several children with the same name the last is
    // taken.
    if (node->contains("children"))
      for (auto& child : (*node)["children"])
        if (child.value("name", "") == name) next = &child;
    if (!next) return nullptr;
    node = next;
  }
  return node;
}

}  // namespace

ButtonContrast::ButtonContrast(fs::path svgRoot, fs::path templatesRoot)
    : svgRoot_(std::move(svgRoot)), templatesRoot_(std::move(templatesRoot)) {}

// Takes a hex string or an array of four numbers, which are used as they stand, without a range
// check. On false `out` is unchanged; Walk relies on this by setting white beforehand.
bool ButtonContrast::ParseColour(const nlohmann::json& value, engine::Colorf& out) {
  if (value.is_string()) return ParseHex(value.get<std::string>(), out);
  if (value.is_array() && value.size() == 4) {
    for (const auto& v : value)
      if (!v.is_number()) return false;
    out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>()};
    return true;
  }
  return false;
}

std::vector<engine::Colorf> ButtonContrast::FaceColours(std::string_view svg) {
  // [\s\S] is used because a dot does not match line breaks, and the lazy repeat ends at the first
  // closing tag.
  static const std::regex kBody(R"re(<linearGradient[^>]*id="body"[^>]*>([\s\S]*?)</linearGradient>)re");
  // A stop counts only if its offset comes before its stop-color and is a plain number; an offset
  // written as a percentage does not match.
  static const std::regex kStop(R"re(<stop[^>]*offset="([0-9.]+)"[^>]*stop-color="(#[0-9A-Fa-f]{6})")re");
  std::match_results<std::string_view::const_iterator> body;
  if (!std::regex_search(svg.begin(), svg.end(), body, kBody)) return {};
  std::vector<std::pair<float, engine::Colorf>> stops;
  // The iterator below keeps referring to this text, so it needs a named string that outlives the
  // loop.
  std::string inside = body[1].str();
  for (std::sregex_iterator it(inside.begin(), inside.end(), kStop), end; it != end; ++it) {
    engine::Colorf c;
    if (ParseHex((*it)[2].str(), c)) stops.push_back({std::stof((*it)[1].str()), c});
  }
  if (stops.empty()) return {};
  // A label stands in the middle half of the face: sample the gradient there.
  std::vector<engine::Colorf> faces;
  for (float t : {0.25f, 0.5f, 0.75f}) {
    // Outside the stops the nearest end colour holds. Start from that, then let the segment
    // containing t replace it. With stops at 0.2 and 0.6, t = 0.5 blends (0.5 - 0.2) / 0.4 = 0.75
    // of the way, and t = 0.75 keeps the last stop.
    engine::Colorf c = t <= stops.front().first ? stops.front().second : stops.back().second;
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
      auto [t0, c0] = stops[i];
      auto [t1, c1] = stops[i + 1];
      // Requiring t1 > t0 avoids dividing by zero when two stops share an offset, as at a hard
      // colour edge.
      if (t >= t0 && t <= t1 && t1 > t0) c = engine::Colorf::Lerp(c0, c1, (t - t0) / (t1 - t0));
    }
    faces.push_back(c);
  }
  return faces;
}

void ButtonContrast::LoadTable(std::string_view text, std::string_view source) {
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before comments and blank lines are skipped, so the number matches the line in the
    // table.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::string where = std::string(source) + ":" + std::to_string(number);
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    Style style;
    style.where = where;
    // The cell count is tested first, because the later conditions index into the cells.
    if (cells.size() != 3 || !ParseHex(cells[1], style.fill) ||
        (cells[2] != "-" && !ParseHex(cells[2], style.outline))) {
      errors_.push_back(where + ": expected button<TAB>#fill<TAB>#outline or -");
      continue;
    }
    style.outlined = cells[2] != "-";
    const std::string& button = cells[0];
    // The first row for a button stays in force; the later one is only reported.
    if (styles_.count(button)) {
      errors_.push_back(where + ": " + button + " is listed twice");
      continue;
    }
    // "Texture/btn_green" becomes "btn_green". Without a slash rfind gives npos, and npos + 1
    // wraps to 0, which keeps the whole name.
    std::string name = button.substr(button.rfind('/') + 1);
    std::vector<engine::Colorf> faces;
    if (fs::exists(svgRoot_))
      for (const auto& entry : fs::recursive_directory_iterator(svgRoot_))
        if (entry.path().filename() == name + ".svg") faces = FaceColours(ReadFile(entry.path()));
    if (faces.empty()) {
      errors_.push_back(where + ": " + button + " has no picture with a gradient named \"body\" under " + svgRoot_.string());
      continue;
    }
    // Both maps are filled together, after every check has passed, so they hold the same buttons.
    // Walk tests one and then reads the other.
    faces_[button] = faces;
    styles_[button] = style;
  }
}

void ButtonContrast::CheckLabel(const std::string& where, const std::string& button, const Style& label,
                                engine::Colorf tint) {
  // The face colour a colour reads worst against stands for the button.
  auto worstFace = [&](engine::Colorf colour, const char* what) {
    Pair worst{where, button, what, colour, {}, 1e9f};
    for (engine::Colorf face : faces_[button]) {
      // The tint multiplies red, green and blue; the 1 leaves the face's own alpha as it was.
      face = face * engine::Colorf{tint.r, tint.g, tint.b, 1};
      float ratio = engine::ContrastRatio(colour, face);
      if (ratio < worst.ratio) worst.background = face, worst.ratio = ratio;
    }
    return worst;
  };
  // Letters read when they stand out from the face themselves, or when an outline does and
  // they stand out from the outline.
  Pair fill = worstFace(label.fill, "fill on face");
  // When an outline can still help, the failing fill pair is dropped and the two pairs below
  // decide instead. Letters at 3:1 on the face pass if the outline has 6:1 on the face and the
  // letters 10:1 on the outline.
  if (fill.passes() || !label.outlined) {
    pairs_.push_back(fill);
    return;
  }
  pairs_.push_back(worstFace(label.outline, "outline on face"));
  pairs_.push_back({where, button, "fill on outline", label.fill, label.outline,
                    engine::ContrastRatio(label.fill, label.outline)});
}

void ButtonContrast::CheckTable() {
  for (const auto& [button, style] : styles_) CheckLabel(style.where, button, style, engine::Colorf::White());
}

nlohmann::json ButtonContrast::Resolve(const nlohmann::json& entry, int depth) {
  nlohmann::json node;
  // The limit ends templates that include themselves. Depth grows with each child level as well as
  // with each nested template; from 16 on an entry is kept as a plain node.
  if (entry.contains("template") && depth < 16) {
    fs::path file = templatesRoot_ / (entry["template"].get<std::string>() + ".json");
    // With exceptions turned off, bad text gives a discarded value. The empty object returned for
    // it lets the rest of the screen still be checked.
    auto nested = nlohmann::json::parse(ReadFile(file), nullptr, false);
    if (nested.is_discarded()) {
      errors_.push_back(file.string() + ": not readable JSON");
      return nlohmann::json::object();
    }
    // The nested template is expanded before the overrides, so their paths can reach nodes that
    // come from deeper templates.
    node = Resolve(nested, depth + 1);
    if (entry.contains("name")) node["name"] = entry["name"];
    if (entry.contains("active")) node["active"] = entry["active"];
    // Applied in order, so an override can address a child that an earlier one added.
    for (const auto& o : entry.value("overrides", nlohmann::json::array())) {
      nlohmann::json* target = FindNode(node, o.value("path", ""));
      if (!target) continue;  // the template builder reports a path that leads nowhere
      if (o.contains("active")) (*target)["active"] = o["active"];
      if (o.contains("type")) {
        // The remaining keys are copied onto every component of the named type. The excluded ones
        // either address the override, are dealt with separately, or, like "rect", are not carried
        // over.
        for (auto& c : (*target)["components"])
          if (c.value("type", "") == o["type"])
            for (auto it = o.begin(); it != o.end(); ++it)
              if (it.key() != "path" && it.key() != "type" && it.key() != "rect" && it.key() != "components" &&
                  it.key() != "children" && it.key() != "active")
                c[it.key()] = it.value();
      }
      // Indexing a missing key inserts null, and push_back turns null into an array, so the target
      // needs no list beforehand.
      for (const auto& c : o.value("components", nlohmann::json::array())) (*target)["components"].push_back(c);
      for (const auto& ch : o.value("children", nlohmann::json::array())) (*target)["children"].push_back(Resolve(ch, depth + 1));
    }
    // Added components go after the template's own. ComponentOf returns the first match, so the
    // template's Image or Text stays the one examined.
    for (const auto& c : entry.value("components", nlohmann::json::array())) node["components"].push_back(c);
    for (const auto& ch : entry.value("children", nlohmann::json::array())) node["children"].push_back(Resolve(ch, depth + 1));
    return node;
  }
  node = entry;
  if (node.contains("children")) {
    nlohmann::json children = nlohmann::json::array();
    for (const auto& ch : entry["children"]) children.push_back(Resolve(ch, depth + 1));
    node["children"] = children;
  }
  return node;
}

// `button` and `tint` are what the parent sits on, and they pass down until a node brings its own
// picture. The "active" flag is not consulted, so hidden nodes are checked too.
void ButtonContrast::Walk(const nlohmann::json& node, const std::string& file, const std::string& path,
                          const std::string& button, engine::Colorf tint) {
  std::string here = path.empty() ? node.value("name", "") : path + "/" + node.value("name", "");
  std::string under = button;
  engine::Colorf underTint = tint;
  // A picture of its own is what a text on this node or below sits on.
  if (const nlohmann::json* image = ComponentOf(node, "Image"); image && image->contains("sprite")) {
    // This applies to unlisted pictures as well: a text on a panel inside a button belongs to the
    // panel and is not checked.
    under = (*image)["sprite"].get<std::string>();
    // The tint starts afresh with each picture; an ancestor's tint does not multiply into it.
    underTint = engine::Colorf::White();
    if (image->contains("color")) ParseColour((*image)["color"], underTint);
  }
  if (const nlohmann::json* text = ComponentOf(node, "Text"); text && faces_.count(under)) {
    Style label;
    label.fill = engine::Colorf::White();
    if (text->contains("color")) ParseColour((*text)["color"], label.fill);
    // An outline counts only if its colour parses, is not fully transparent and is at least 2
    // wide; a missing width is taken as 3.
    if (text->contains("outlineColor") && ParseColour((*text)["outlineColor"], label.outline))
      label.outlined = label.outline.a > 0 && text->value("outlineWidth", 3.0) >= 2.0;
    const Style& house = styles_[under];
    // A tinted button (the host's ads take their advertiser's colour) needs only the contrast.
    bool tinted = underTint.ToColor() != engine::Colorf::White().ToColor();
    // Only the outline is held to the table: both must have one or neither, and in the same
    // colour. A different fill is allowed and judged by its contrast alone.
    if (!tinted &&
        (label.outlined != house.outlined || (house.outlined && label.outline.ToColor() != house.outline.ToColor())))
      errors_.push_back(file + ": " + here + ": on " + under + " a label's outline is " +
                        (house.outlined ? Hex(house.outline) : std::string("none")) + " (" + house.where + "), not " +
                        (label.outlined ? Hex(label.outline) : std::string("none")));
    CheckLabel(file + ": " + here, under, label, underTint);
  }
  for (const auto& child : node.value("children", nlohmann::json::array())) Walk(child, file, here, under, underTint);
}

void ButtonContrast::CheckTemplates() {
  if (!fs::exists(templatesRoot_)) return;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(templatesRoot_))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the report's order the same from run to run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    auto doc = nlohmann::json::parse(ReadFile(file), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) continue;  // the template tests report broken files
    // Each file is walked as a root of its own, so a nested template is checked alone and again
    // wherever it is included, with that place's overrides.
    Walk(Resolve(doc, 0), fs::relative(file, templatesRoot_).string(), "", "", engine::Colorf::White());
  }
}

std::vector<std::string> ButtonContrast::Problems() const {
  std::vector<std::string> problems = errors_;
  char ratio[16];
  for (const Pair& p : pairs_) {
    // The unrounded ratio decides, so 4.497 fails although it is printed as 4.50.
    if (p.passes()) continue;
    std::snprintf(ratio, sizeof ratio, "%.2f", p.ratio);
    problems.push_back(p.where + ": on " + p.button + ", " + p.what + " " + Hex(p.label) + " against " +
                       Hex(p.background) + " is " + ratio + ":1, below 4.5:1");
  }
  return problems;
}

std::string ButtonContrast::Report() const {
  std::ostringstream out;
  char line[160];
  std::snprintf(line, sizeof line, "%-6s %-7s %-7s %-16s %-22s ", "ratio", "label", "behind", "pair", "button");
  out << line << "where\n";
  for (const Pair& p : pairs_) {
    // The number takes five columns and the mark one, matching the six of the heading; "!" marks a
    // failing pair. `where` is streamed separately, so a long path is not cut off by the buffer.
    std::snprintf(line, sizeof line, "%5.2f%s %-7s %-7s %-16s %-22s ", p.ratio, p.passes() ? " " : "!",
                  Hex(p.label).c_str(), Hex(p.background).c_str(), p.what.c_str(), p.button.c_str());
    out << line << p.where << "\n";
  }
  return out.str();
}

}  // namespace pellumo::tools
