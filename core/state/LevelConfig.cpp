/*
 * Decodes one level record by sequential reads; their order and widths are the file format, so the
 * statements cannot be rearranged freely.
 */
#include "core/state/LevelConfig.h"

#include "core/util/BinayUtil.h"

namespace pellumo {

LevelConfig LevelConfig::Read(BinayUtil& reader) {
  LevelConfig c;
  c.level = reader.ReadUnsignedInt();
  c.nextLevel = reader.ReadUnsignedInt();
  c.title = reader.ReadUTFBytes(kTextBytes);
  c.tips = reader.ReadUTFBytes(kTextBytes);
  c.rewards = reader.ReadUnsignedInt();
  c.conclusion = reader.ReadUTFBytes(kTextBytes);
  return c;
}

}  // namespace pellumo
