#pragma once
// The text format of our sound sources (resources/sound/*.txt): one format for short effects and
// for the looping music. A script declares instruments, then either single notes ("at") or
// sections of note lines arranged by "play". Times are in beats; "tempo 60" makes a beat one
// second, which is what the effects use.
//
//   rate 44100                 samples per second
//   channels 1                 1 (mono) or 2 (stereo)
//   tempo 112                  beats per minute
//   peak 0.4                   the loudest sample after normalising, 0..1
//   loop on                    note tails and echoes wrap round to the start (seamless loop)
//   instrument NAME key=value… (keys: see Instrument)
//   at BEAT NAME PITCH BEATS [VELOCITY]
//   section NAME
//   NAME: PITCH/BEATS PITCH/BEATS … (PITCH: C4, F#5, Bb3, chords C4+E4+G4, r for a rest,
//                                     x for a drum hit; /BEATS*0.7 sets a velocity; | is ignored)
//   play SECTION SECTION …
//
// Every note line of a section must add up to the same number of beats, so a section cannot
// silently drift against the others.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pellumo::tools {

struct Instrument {
  std::string wave = "sine";  // sine, triangle, square, saw, noise, kick, snare, hat
  double level = 0.5;         // linear gain of a full-velocity note
  double pan = 0;             // -1 left … +1 right (stereo only)
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;  // seconds, level, seconds
  double duty = 0.5;          // square wave duty cycle
  int voices = 1;             // unison voices
  double detune = 0;          // cents between the outermost unison voices
  double lowpass = 0;         // Hz, 0 = off (two one-pole stages)
  double highpass = 0;        // Hz, 0 = off
  double vibrato = 0, vibdepth = 0, vibdelay = 0;  // Hz, cents, seconds before it starts
  double glide = 0;           // semitones of pitch change over the note's length
  std::vector<std::pair<double, double>> partials;  // (frequency ratio, amplitude); additive sines
  double partialdecay = 0;    // seconds; partial k fades as exp(-t * ratio / partialdecay)
  double echoBeats = 0, echoFeedback = 0, echoMix = 0;  // echo=beats:feedback:mix
};

struct NoteEvent {
  std::string instrument;
  double startBeat = 0;
  double beats = 0;
  double frequency = 0;  // Hz; 0 for drum hits
  double velocity = 1;
};

struct SoundScript {
  int rate = 44100;
  int channels = 1;
  double tempo = 60;
  double peak = 0.5;
  bool loop = false;
  double totalBeats = 0;  // the loop length for looping scripts; the last note's end otherwise
  std::map<std::string, Instrument> instruments;
  std::vector<NoteEvent> notes;
  std::string error;  // empty when the script parsed; "line N: …" otherwise
  bool ok() const { return error.empty(); }

  static SoundScript Parse(std::string_view text);
  // Frequency of a note name such as "A4" (440 Hz), "C#5", "Bb3"; 0 when it is not a note name.
  static double NoteFrequency(std::string_view name);
};

}  // namespace pellumo::tools
