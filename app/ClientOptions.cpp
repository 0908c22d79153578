/*
 * Fills a ClientOptions in one left-to-right pass over the arguments. The first error ends the
 * pass and leaves the options half filled, so a caller must test the error text before using them.
 * A repeated option overwrites its earlier value, except the resource folders, which add up. Rules
 * between options wait until the pass is over, so their order on the command line is free.
 */
#include "app/ClientOptions.h"

#include <charconv>

namespace pellumo {

namespace {
// True only if the number takes up the whole text: "12x" stops at the x and fails, as do empty and
// out-of-range text. `out` may be changed even on failure ("12x" leaves 12 in it).
bool ToInt(const std::string& s, int& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}
}  // namespace

std::string ClientUsage() {
  return "usage: pellumo [options]\n"
         "  --help                 show this help\n"
         "  --headless             run without a window (software rendering, virtual clock)\n"
         "  --frames N             headless: run N frames (default 1)\n"
         "  --screenshot FILE      headless: write the last frame to FILE (PNG)\n"
         "  --template PATH        show the template PATH (a name such as UI/Gallery, or a template file) instead of the game\n"
         "  --tour DIR             headless: visit every screen and write DIR/<screen>.png and DIR/index.json\n"
         "  --data DIR             user data directory (store, logs, keys); default $XDG_DATA_HOME/pellumo\n"
         "  --server URL           play against the game server at URL instead of the embedded one\n"
         "  --resources DIRS       ':'-separated resource folders (default: the installed ../share/pellumo/resources\n"
         "                         beside the program, else the build's and the source's)\n"
         "  --size WxH             window size in pixels\n";
}

ParsedOptions ParseClientOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  ClientOptions& o = parsed.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves `i` past the value so that the loop doesn't read it as an option. Whatever comes next
    // is taken, even text starting with "--".
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        parsed.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames") {
      if (!value(v)) break;
      if (!ToInt(v, o.frames) || o.frames < 1) {
        parsed.error = "--frames needs a positive whole number, not \"" + v + "\"";
        break;
      }
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) break;
    } else if (a == "--template") {
      if (!value(o.templatePath)) break;
    } else if (a == "--tour") {
      if (!value(o.tourDir)) break;
    } else if (a == "--data") {
      if (!value(o.dataDir)) break;
    } else if (a == "--server") {
      if (!value(o.serverUrl)) break;
    } else if (a == "--resources") {
      if (!value(v)) break;
      size_t start = 0;
      // `<=` lets a trailing colon end normally: for "a:" the second round starts at 2, the size,
      // and finds an empty part, which is skipped.
      while (start <= v.size()) {
        size_t colon = v.find(':', start);
        std::string part = v.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!part.empty()) o.resourceRoots.push_back(part);
        if (colon == std::string::npos) break;
        start = colon + 1;
      }
    } else if (a == "--size") {
      if (!value(v)) break;
      // Splits at the first x, so "800x600x2" fails on "600x2".
      size_t x = v.find('x');
      if (x == std::string::npos || !ToInt(v.substr(0, x), o.width) || !ToInt(v.substr(x + 1), o.height) ||
          o.width < 1 || o.height < 1) {
        parsed.error = "--size needs WIDTHxHEIGHT, not \"" + v + "\"";
        break;
      }
    } else {
      parsed.error = "unknown option \"" + a + "\"";
      break;
    }
  }
  // An earlier error is kept, not replaced by this one.
  if (parsed.error.empty() && !o.headless && (!o.screenshot.empty() || !o.tourDir.empty()))
    parsed.error = "--screenshot and --tour need --headless";
  return parsed;
}

}  // namespace pellumo
