/*
 * Reads a sound script into settings, instruments and one flat list of note events timed in beats.
 * Parse takes the text line by line and chooses by the first word. Notes from "at" lines go
 * straight into the result, while note lines gather in the current section with beats counted from
 * its start. After the last line the sections named by play are laid end to end and copied into
 * the result. An instrument must be defined above the notes that use it. The first fault returns
 * the script as read so far with error set.
 */
#include "tools/sound/SoundScript.h"

#include <cmath>
#include <charconv>
#include <sstream>

namespace pellumo::tools {
namespace {

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The whole text must be a number: "4x" fails because parsing stops before the x. By then out has
// already been set to 4, so a caller must go by the result alone.
bool ToNumber(std::string_view text, double& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Applies one key=value of an instrument line; returns an error text or "".
std::string SetInstrumentKey(Instrument& ins, const std::string& key, const std::string& value) {
  auto number = [&](double& into) -> std::string {
    return ToNumber(value, into) ? "" : "\"" + key + "\" needs a number, got \"" + value + "\"";
  };
  if (key == "wave") {
    static const char* const kWaves[] = {"sine", "triangle", "square", "saw",
                                         "noise", "kick", "snare", "hat"};
    for (const char* w : kWaves) {
      if (value == w) {
        ins.wave = value;
        return "";
      }
    }
    return "unknown wave \"" + value + "\"";
  }
  if (key == "level") return number(ins.level);
  if (key == "pan") return number(ins.pan);
  if (key == "attack") return number(ins.attack);
  if (key == "decay") return number(ins.decay);
  if (key == "sustain") return number(ins.sustain);
  if (key == "release") return number(ins.release);
  if (key == "duty") return number(ins.duty);
  if (key == "detune") return number(ins.detune);
  if (key == "lowpass") return number(ins.lowpass);
  if (key == "highpass") return number(ins.highpass);
  if (key == "vibrato") return number(ins.vibrato);
  if (key == "vibdepth") return number(ins.vibdepth);
  if (key == "vibdelay") return number(ins.vibdelay);
  if (key == "glide") return number(ins.glide);
  if (key == "partialdecay") return number(ins.partialdecay);
  if (key == "voices") {
    double v;
    if (!ToNumber(value, v) || v < 1 || v > 8 || v != std::floor(v)) return "voices must be 1 to 8";
    ins.voices = static_cast<int>(v);
    return "";
  }
  if (key == "partials") {
    ins.partials.clear();
    std::istringstream in(value);
    std::string item;
    while (std::getline(in, item, ',')) {
      const auto colon = item.find(':');
      double ratio, amp;
      if (colon == std::string::npos || !ToNumber(std::string_view(item).substr(0, colon), ratio) ||
          !ToNumber(std::string_view(item).substr(colon + 1), amp)) {
        return "partials are ratio:amplitude pairs separated by commas";
      }
      ins.partials.emplace_back(ratio, amp);
    }
    return "";
  }
  if (key == "echo") {
    std::istringstream in(value);
    std::string a, b, c;
    // The third read has no ':' limit, so a fourth part stays in c and makes ToNumber refuse it.
    if (!std::getline(in, a, ':') || !std::getline(in, b, ':') || !std::getline(in, c) ||
        !ToNumber(a, ins.echoBeats) || !ToNumber(b, ins.echoFeedback) || !ToNumber(c, ins.echoMix)) {
      return "echo is beats:feedback:mix";
    }
    if (ins.echoFeedback < 0 || ins.echoFeedback >= 1) return "echo feedback must be in [0, 1)";
    return "";
  }
  return "unknown instrument key \"" + key + "\"";
}

// Parses "C4", "C4+E4+G4", "r" or "x" into frequencies (empty for a rest, {0} for a drum hit).
bool ParsePitch(std::string_view text, std::vector<double>& freqs) {
  freqs.clear();
  if (text == "r") return true;
  if (text == "x") {
    freqs.push_back(0);
    return true;
  }
  std::size_t start = 0;
  // The <= lets the loop see the empty piece after a closing '+', so "C4+" is refused instead of
  // being read as C4.
  while (start <= text.size()) {
    const std::size_t plus = text.find('+', start);
    const std::string_view one =
        text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    const double f = SoundScript::NoteFrequency(one);
    if (f <= 0) return false;
    freqs.push_back(f);
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  return !freqs.empty();
}

}  // namespace

// Gives the equal-tempered frequency in hertz, or 0 for a name it cannot read. A4 makes 12 * (4 +
// 1) + 9 = 69 and so 440; C4 makes 60, about 261.6. Octaves turn over at C, so Cb4 makes 59, the
// same as B3.
double SoundScript::NoteFrequency(std::string_view name) {
  if (name.size() < 2) return 0;
  static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  const char letter = name[0];
  if (letter < 'A' || letter > 'G') return 0;
  int semitone = kSemitone[letter - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  // Exactly one octave digit may be left here. The length test comes first because in "Ab" i
  // already stands past the end of the name.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return 0;
  const int octave = name[i] - '0';
  const int midi = 12 * (octave + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

SoundScript SoundScript::Parse(std::string_view text) {
  SoundScript s;
  std::map<std::string, std::vector<NoteEvent>> sections;  // notes with beats from section start
  std::map<std::string, double> sectionBeats;
  std::string currentSection;
  std::vector<std::string> arrangement;
  int lineNo = 0;
  std::istringstream in{std::string(text)};
  std::string raw;
  auto fail = [&](const std::string& why) {
    s.error = "line " + std::to_string(lineNo) + ": " + why;
    return s;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    const auto hash = raw.find('#');
    const std::string line = raw.substr(0, hash);
    const auto words = Words(line);
    if (words.empty()) continue;
    const std::string& head = words[0];
    double number = 0;
    if (head == "rate" || head == "channels" || head == "tempo" || head == "peak") {
      if (words.size() != 2 || !ToNumber(words[1], number) || number <= 0) {
        return fail(head + " needs one positive number");
      }
      if (head == "rate") s.rate = static_cast<int>(number);
      if (head == "channels") {
        if (number != 1 && number != 2) return fail("channels must be 1 or 2");
        s.channels = static_cast<int>(number);
      }
      if (head == "tempo") s.tempo = number;
      if (head == "peak") {
        if (number > 1) return fail("peak must be at most 1");
        s.peak = number;
      }
    } else if (head == "loop") {
      if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) return fail("loop on|off");
      s.loop = words[1] == "on";
    } else if (head == "instrument") {
      if (words.size() < 2) return fail("instrument needs a name");
      Instrument ins;
      for (std::size_t i = 2; i < words.size(); ++i) {
        const auto eq = words[i].find('=');
        if (eq == std::string::npos) return fail("expected key=value, got \"" + words[i] + "\"");
        const std::string why = SetInstrumentKey(ins, words[i].substr(0, eq), words[i].substr(eq + 1));
        if (!why.empty()) return fail(why);
      }
      // A repeated name replaces the earlier instrument entirely; their keys are not merged.
      s.instruments[words[1]] = ins;
    } else if (head == "at") {
      double beat, beats, velocity = 1;
      if ((words.size() != 5 && words.size() != 6) || !ToNumber(words[1], beat) ||
          !ToNumber(words[4], beats) || (words.size() == 6 && !ToNumber(words[5], velocity))) {
        return fail("at BEAT INSTRUMENT PITCH BEATS [VELOCITY]");
      }
      if (!s.instruments.count(words[2])) return fail("unknown instrument \"" + words[2] + "\"");
      std::vector<double> freqs;
      if (!ParsePitch(words[3], freqs)) return fail("bad pitch \"" + words[3] + "\"");
      // A chord adds one event per frequency with the same start and length; a rest adds none.
      // Here beat counts from the start of the script and is not shifted by the arrangement.
      for (double f : freqs) s.notes.push_back({words[2], beat, beats, f, velocity});
    } else if (head == "section") {
      if (words.size() != 2) return fail("section needs one name");
      currentSection = words[1];
      if (sections.count(currentSection)) return fail("section \"" + currentSection + "\" twice");
      // Creates the empty entry, so that a section with no note lines is still known to play and
      // to the check for repeats. The length of -1 means no note line has set it yet.
      sections[currentSection];
      sectionBeats[currentSection] = -1;
    } else if (head == "play") {
      // Names are checked after the last line, so play may stand above the sections it names.
      // Repeated names and further play lines extend the order.
      for (std::size_t i = 1; i < words.size(); ++i) arrangement.push_back(words[i]);
    } else if (head.back() == ':') {
      const std::string name = head.substr(0, head.size() - 1);
      if (currentSection.empty()) return fail("note line outside a section");
      if (!s.instruments.count(name)) return fail("unknown instrument \"" + name + "\"");
      // Each note line starts again at beat 0, so the lines of one section sound together.
      double beat = 0;
      for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& tok = words[i];
        if (tok == "|") continue;
        const auto slash = tok.find('/');
        if (slash == std::string::npos) return fail("expected PITCH/BEATS, got \"" + tok + "\"");
        std::string len = tok.substr(slash + 1);
        double velocity = 1;
        // In "C4+E4/0.5*0.8" the pitch is C4+E4, the length 0.5 and the velocity 0.8; the length
        // parses only once the star part is cut off.
        const auto star = len.find('*');
        if (star != std::string::npos) {
          if (!ToNumber(std::string_view(len).substr(star + 1), velocity)) {
            return fail("bad velocity in \"" + tok + "\"");
          }
          len.resize(star);
        }
        double beats;
        if (!ToNumber(len, beats) || beats <= 0) return fail("bad length in \"" + tok + "\"");
        std::vector<double> freqs;
        if (!ParsePitch(std::string_view(tok).substr(0, slash), freqs)) {
          return fail("bad pitch in \"" + tok + "\"");
        }
        for (double f : freqs) sections[currentSection].push_back({name, beat, beats, f, velocity});
        // Moves on once per token, outside the loop over freqs: a chord takes its length once, and
        // a rest takes time without adding notes.
        beat += beats;
      }
      double& total = sectionBeats[currentSection];
      // The first line fixes the section's length and later lines must match it. The tolerance
      // absorbs rounding, since three steps of 0.1 add up to slightly more than 0.3.
      if (total < 0) {
        total = beat;
      } else if (std::abs(total - beat) > 1e-9) {
        std::ostringstream why;
        why << "this line of section \"" << currentSection << "\" lasts " << beat
            << " beats, the section's first line " << total;
        return fail(why.str());
      }
    } else {
      return fail("unknown statement \"" + head + "\"");
    }
  }
  double offset = 0;
  for (const std::string& name : arrangement) {
    if (!sections.count(name)) {
      s.error = "play names an unknown section \"" + name + "\"";
      return s;
    }
    // Works on copies, because a section played twice must still count its beats from 0 for the
    // second pass.
    for (NoteEvent n : sections[name]) {
      n.startBeat += offset;
      s.notes.push_back(n);
    }
    // A section without note lines still holds -1 and must not pull the next one back.
    offset += std::max(0.0, sectionBeats[name]);
  }
  double end = offset;
  for (const NoteEvent& n : s.notes) end = std::max(end, n.startBeat + n.beats);
  // A looping script with an arrangement lasts exactly as long as its sections; otherwise notes
  // that ring past them extend it. With 32 beats of sections and a note at beat 31 lasting 4, loop
  // on gives 32 and loop off gives 35.
  s.totalBeats = s.loop && offset > 0 ? offset : end;
  if (s.notes.empty()) s.error = "the script has no notes";
  return s;
}

}  // namespace pellumo::tools
