// pellumo-sound SCRIPT.txt OUTPUT.(wav|ogg): renders one sound script (an effect or the music).

#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/sound/AudioFile.h"
#include "tools/sound/SoundScript.h"
#include "tools/sound/Synth.h"

using namespace pellumo::tools;

int main(int argc, char** argv) {
  // Exit status 2 means wrong usage; 1 means that reading, parsing or writing failed.
  if (argc != 3) {
    std::cerr << "usage: pellumo-sound SCRIPT.txt OUTPUT.wav|OUTPUT.ogg\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "pellumo-sound: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The temporary string lives only until this statement ends; the script can outlast it because
  // its names and messages are std::string copies.
  const SoundScript script = SoundScript::Parse(text.str());
  if (!script.ok()) {
    std::cerr << argv[1] << ": " << script.error << "\n";
    return 1;
  }
  const auto samples = Synth::Render(script);
  const std::string out = argv[2];
  // The match is case-sensitive and needs a name before the extension; everything else, including
  // "A.OGG", is written as WAV.
  const bool ogg = out.size() > 4 && out.compare(out.size() - 4, 4, ".ogg") == 0;
  const std::string failure = ogg ? AudioFile::WriteOgg(out, samples, script.channels, script.rate)
                                  : AudioFile::WriteWav(out, samples, script.channels, script.rate);
  // The writers report success as an empty string.
  if (!failure.empty()) {
    std::cerr << "pellumo-sound: " << failure << "\n";
    return 1;
  }
  return 0;
}
