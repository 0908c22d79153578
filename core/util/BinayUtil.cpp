/*
 * Decodes little-endian integers and zero-padded text from a buffer it owns, moving one position
 * forward. The position never passes the end, which keeps Remaining from wrapping. The overrun
 * flag stays set, so a caller can check once after a whole record.
 */
#include "core/util/BinayUtil.h"

#include <algorithm>

namespace pellumo {

BinayUtil::BinayUtil(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  position_ = std::min<std::size_t>(4, bytes_.size());
}

int32_t BinayUtil::RecordCount() const {
  if (bytes_.size() < 4) return 0;
  // The bytes 2C 01 00 00 give 300; FF FF FF FF gives -1.
  const uint32_t v = uint32_t{bytes_[0]} | uint32_t{bytes_[1]} << 8 | uint32_t{bytes_[2]} << 16 |
                     uint32_t{bytes_[3]} << 24;
  return static_cast<int32_t>(v);
}

int32_t BinayUtil::ReadUnsignedInt() {
  if (Remaining() < 4) {
    overrun_ = true;
    position_ = bytes_.size();
    return 0;
  }
  const uint8_t* p = bytes_.data() + position_;
  const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  position_ += 4;
  return static_cast<int32_t>(v);
}

// A field of nothing but zeros yields an empty string, yet still advances its full width.
std::string BinayUtil::ReadUTFBytes(std::size_t strLen) {
  std::size_t take = strLen;
  if (Remaining() < strLen) {
    overrun_ = true;
    take = Remaining();
  }
  const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(position_);
  auto end = begin + static_cast<std::ptrdiff_t>(take);
  while (end != begin && *(end - 1) == 0) --end;
  position_ += take;
  return std::string(begin, end);
}

}  // namespace pellumo
