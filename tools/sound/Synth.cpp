/*
 * Turns the notes of a script into one buffer in two passes over them. The first renders each note
 * to mono on its own, because an effect's buffer can't be sized until the end of its last tail is
 * known. The second pans and adds those notes into one bus per instrument; echo then runs on each
 * bus before the buses are summed, scaled to the peak and, for effects, trimmed. One noise
 * generator serves all notes of a render in script order, so reordering notes changes the noise in
 * them.
 */
#include "tools/sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace pellumo::tools {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Small deterministic noise source, so every build renders identical files.
struct Noise {
  // The seed must not be zero: the shifts and xors map zero to itself, and from any other value
  // the state never reaches it.
  uint32_t state = 0x9E3779B9u;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

// PolyBLEP correction that removes most of the aliasing of the naive saw and square.
double PolyBlep(double t, double dt) {
  // t is the phase in 0..1 and dt its step per sample, so only samples within one step of the jump
  // are altered. At t = 0 the result is -1, which moves the saw there from -1 to 0, the middle of
  // its jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Release starts at held even in mid-attack: with attack 0.1 and held 0.05 it falls from 0.5, not
// from 1.
double Envelope(const Instrument& ins, double t, double held) {
  double level;
  const double a = std::max(ins.attack, 1e-4);
  if (t < a) {
    level = t / a;
  } else if (t < a + ins.decay) {
    level = 1.0 - (1.0 - ins.sustain) * (t - a) / std::max(ins.decay, 1e-6);
  } else {
    level = ins.sustain;
  }
  // Passing held + 1 keeps the inner call out of this branch, so the recursion goes one level
  // deep. The fall is squared: halfway through the release a quarter of atEnd is left.
  if (t > held) {
    // Release from the level reached when the note ended.
    const double atEnd = Envelope(ins, held, held + 1);
    const double r = std::max(ins.release, 1e-4);
    const double x = (t - held) / r;
    level = x >= 1 ? 0 : atEnd * (1 - x) * (1 - x);
  }
  return level;
}

// Each sample moves y towards the input by the fraction a. A cutoff of 0 gives a = 1, which passes
// the input through; 1000 Hz at rate 44100 gives about 0.13.
struct OnePole {
  double a = 1, y = 0;
  void Set(double cutoff, double rate) { a = cutoff <= 0 ? 1 : 1 - std::exp(-kTwoPi * cutoff / rate); }
  double Low(double x) { return y += a * (x - y); }
};

// Mono samples of one note from its start; `held` is how long the key is down (seconds).
std::vector<float> RenderNote(const Instrument& ins, double freq, double held, double velocity,
                              int rate, Noise& noise) {
  const bool drum = ins.wave == "kick" || ins.wave == "snare" || ins.wave == "hat";
  // Drums bypass Envelope and fade by their own exponentials, so their buffer needs room for decay
  // as well as release.
  const double length = drum ? std::max(held, 0.0) + std::max(ins.release, 0.05) + ins.decay
                             : held + ins.release;
  const auto n = static_cast<std::size_t>(std::ceil(length * rate));
  std::vector<float> out(n);
  OnePole lp1, lp2, hp;
  lp1.Set(ins.lowpass, rate);
  lp2.Set(ins.lowpass, rate);
  hp.Set(ins.highpass, rate);
  const int voices = std::max(1, ins.voices);
  std::vector<double> phase(static_cast<std::size_t>(voices), 0.0);
  std::vector<double> partialPhase(ins.partials.size(), 0.0);
  // Staggered starting phases keep unison voices from beginning in step, where their peaks would
  // pile up.
  for (std::size_t i = 0; i < phase.size(); ++i) phase[i] = 0.37 * static_cast<double>(i);
  double kickPhase = 0;
  for (std::size_t s = 0; s < n; ++s) {
    const double t = static_cast<double>(s) / rate;
    double x = 0;
    if (ins.wave == "kick") {
      // The pitch drops from 168 Hz towards 48 Hz. Accumulating f / rate keeps the phase
      // continuous while f changes.
      const double f = 48 + 120 * std::exp(-t / 0.035);
      kickPhase += f / rate;
      x = std::sin(kTwoPi * kickPhase) * std::exp(-t / std::max(ins.decay, 0.01)) *
          std::min(1.0, t / 0.001);
    } else if (ins.wave == "snare") {
      kickPhase += 185.0 / rate;
      const double body = std::sin(kTwoPi * kickPhase) * std::exp(-t / 0.05);
      x = (0.6 * noise.Next() + 0.5 * body) * std::exp(-t / std::max(ins.decay, 0.01));
    } else if (ins.wave == "hat") {
      x = noise.Next() * std::exp(-t / std::max(ins.decay, 0.005));
    } else {
      double f = freq;
      // With glide 12 the pitch has risen an octave by the time the key goes up, and min holds it
      // there through the release.
      if (ins.glide != 0 && held > 0) f *= std::pow(2.0, ins.glide * std::min(t, held) / held / 12.0);
      if (ins.vibrato > 0 && t > ins.vibdelay) {
        f *= std::pow(2.0, ins.vibdepth / 1200.0 * std::sin(kTwoPi * ins.vibrato * (t - ins.vibdelay)));
      }
      // Partials replace the oscillator, so wave, voices and detune have no effect in this branch.
      if (!ins.partials.empty()) {
        for (std::size_t k = 0; k < ins.partials.size(); ++k) {
          const auto [ratio, amp] = ins.partials[k];
          partialPhase[k] += f * ratio / rate;
          partialPhase[k] -= std::floor(partialPhase[k]);
          double a = amp;
          if (ins.partialdecay > 0) a *= std::exp(-t * ratio / ins.partialdecay);
          x += a * std::sin(kTwoPi * partialPhase[k]);
        }
      } else {
        for (int v = 0; v < voices; ++v) {
          // Three voices with detune 20 sit at -10, 0 and +10 cents. One voice is a separate case
          // because voices - 1 would be a zero divisor.
          const double spread = voices == 1 ? 0 : (static_cast<double>(v) / (voices - 1) - 0.5);
          const double fv = f * std::pow(2.0, ins.detune * spread / 1200.0);
          const double dt = fv / rate;
          double& p = phase[static_cast<std::size_t>(v)];
          double y;
          if (ins.wave == "sine") {
            y = std::sin(kTwoPi * p);
          } else if (ins.wave == "triangle") {
            y = 4 * std::abs(p - 0.5) - 1;
          } else if (ins.wave == "saw") {
            y = 2 * p - 1 - PolyBlep(p, dt);
          } else if (ins.wave == "square") {
            y = p < ins.duty ? 1 : -1;
            y += PolyBlep(p, dt);
            // q is the phase counted from the falling edge, which needs its own correction of
            // opposite sign. With duty 0.25, p = 0.1 gives -0.15, wrapped to 0.85.
            double q = p - ins.duty;
            if (q < 0) q += 1;
            y -= PolyBlep(q, dt);
          } else {
            y = noise.Next();
          }
          x += y / voices;
          p += dt;
          p -= std::floor(p);
        }
      }
      x *= Envelope(ins, t, held);
    }
    if (ins.lowpass > 0) x = lp2.Low(lp1.Low(x));
    if (ins.highpass > 0) x -= hp.Low(x);
    out[s] = static_cast<float>(x * ins.level * velocity);
  }
  return out;
}

}  // namespace

std::vector<float> Synth::Render(const SoundScript& script) {
  const int rate = script.rate;
  const int ch = script.channels;
  const double secondsPerBeat = 60.0 / script.tempo;
  Noise noise;

  // Render every instrument into its own stereo/mono bus so its echo applies to it alone.
  std::size_t loopFrames = static_cast<std::size_t>(std::llround(script.totalBeats * secondsPerBeat * rate));
  std::map<std::string, std::vector<double>> buses;
  std::size_t frames = loopFrames;
  std::vector<std::pair<const NoteEvent*, std::vector<float>>> rendered;
  for (const NoteEvent& note : script.notes) {
    const Instrument& ins = script.instruments.at(note.instrument);
    rendered.emplace_back(&note, RenderNote(ins, note.frequency, note.beats * secondsPerBeat,
                                            note.velocity, rate, noise));
    const auto start = static_cast<std::size_t>(std::llround(note.startBeat * secondsPerBeat * rate));
    // A loop keeps its length whatever its notes do, since their tails wrap.
    if (!script.loop) frames = std::max(frames, start + rendered.back().second.size());
  }
  if (!script.loop) {
    // Leave room for echo tails of effects.
    double tail = 0;
    for (const auto& [name, ins] : script.instruments) {
      // Eight echo delays: half a beat at tempo 60 adds 4 seconds. What stays silent is trimmed at
      // the end.
      if (ins.echoMix > 0) tail = std::max(tail, ins.echoBeats * secondsPerBeat * 8);
    }
    frames += static_cast<std::size_t>(tail * rate);
  }
  // This also keeps the modulo by frames below from dividing by zero.
  if (frames == 0) return {};
  for (const auto& [notePtr, samples] : rendered) {
    const Instrument& ins = script.instruments.at(notePtr->instrument);
    auto& bus = buses[notePtr->instrument];
    if (bus.empty()) bus.assign(frames * static_cast<std::size_t>(ch), 0.0);
    const auto start = static_cast<std::size_t>(std::llround(notePtr->startBeat * secondsPerBeat * rate));
    // Equal-power pan.
    const double angle = (std::clamp(ins.pan, -1.0, 1.0) + 1) * std::numbers::pi / 4;
    const double gains[2] = {ch == 2 ? std::cos(angle) * std::numbers::sqrt2 : 1.0,
                             std::sin(angle) * std::numbers::sqrt2};
    for (std::size_t i = 0; i < samples.size(); ++i) {
      std::size_t f = start + i;
      if (script.loop) f %= frames;
      else if (f >= frames) break;
      for (int c = 0; c < ch; ++c) bus[f * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)] += samples[i] * gains[c];
    }
  }
  std::vector<double> mix(frames * static_cast<std::size_t>(ch), 0.0);
  for (auto& [name, bus] : buses) {
    const Instrument& ins = script.instruments.at(name);
    if (ins.echoMix > 0 && ins.echoBeats > 0) {
      const auto delay = static_cast<std::size_t>(std::llround(ins.echoBeats * secondsPerBeat * rate));
      std::vector<double> wet(bus.size(), 0.0);
      // A looping bus is run round twice so the echo entering at the start is already the one
      // that left at the end; the second pass is kept.
      const int passes = script.loop ? 2 : 1;
      for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t f = 0; f < frames; ++f) {
          for (int c = 0; c < ch; ++c) {
            const std::size_t i = f * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c);
            double back = 0;
            if (f >= delay) back = wet[i - delay * static_cast<std::size_t>(ch)];
            else if (script.loop) back = wet[i + (frames - delay) * static_cast<std::size_t>(ch)];
            // Ping-pong in stereo: each repeat crosses to the other side.
            const std::size_t other = ch == 2 ? (f * 2 + static_cast<std::size_t>(1 - c)) : i;
            double backOther = back;
            if (ch == 2) {
              if (f >= delay) backOther = wet[other - delay * 2];
              else if (script.loop) backOther = wet[other + (frames - delay) * 2];
            }
            wet[i] = bus[i] + ins.echoFeedback * (ch == 2 ? backOther : back);
          }
        }
      }
      // wet contains the dry signal once, so subtracting bus leaves the repeats alone and the dry
      // level is untouched. With feedback 0.5 and mix 0.4 the first repeat comes back at 0.2, the
      // second at 0.1.
      for (std::size_t i = 0; i < bus.size(); ++i) bus[i] = bus[i] + ins.echoMix * (wet[i] - bus[i]);
    }
    for (std::size_t i = 0; i < bus.size(); ++i) mix[i] += bus[i];
  }
  double loudest = 0;
  for (double v : mix) loudest = std::max(loudest, std::abs(v));
  // Instrument levels therefore only matter relative to each other. Silence gets gain 0 instead of
  // a division by zero.
  const double gain = loudest > 0 ? script.peak / loudest : 0;
  std::vector<float> out(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * gain);
  if (!script.loop) {
    // Trim silence at the end of an effect.
    std::size_t last = out.size();
    while (last > 0 && std::abs(out[last - 1]) < 1e-4f) --last;
    // The trim may stop in the middle of a frame, so round up to a whole one: in stereo, 5 samples
    // become 6.
    last = (last + static_cast<std::size_t>(ch) - 1) / static_cast<std::size_t>(ch) * static_cast<std::size_t>(ch);
    out.resize(last);
  }
  return out;
}

}  // namespace pellumo::tools
