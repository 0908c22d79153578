#pragma once
// Sequential reader of the little-endian binary configuration files under "Config/". The read
// position starts at 4, just past the int32 record count that opens every such file; read the
// count itself with RecordCount().

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pellumo {

class BinayUtil {
 public:
  explicit BinayUtil(std::vector<uint8_t> bytes);

  // The int32 at offset 0 (the number of records), or 0 when the file is shorter than 4 bytes.
  int32_t RecordCount() const;

  // Reads a little-endian int32 and advances 4 bytes. Past the end of the buffer it returns 0,
  // moves the position to the end and sets Overrun().
  int32_t ReadUnsignedInt();

  // Reads a fixed-size text field of strLen bytes and advances strLen: trailing zero bytes are
  // dropped (scanning back from the field's end to its last non-zero byte) and the rest is taken as
  // UTF-8. A field that runs past the end of the buffer yields the bytes that are there and sets
  // Overrun().
  std::string ReadUTFBytes(std::size_t strLen);

  std::size_t Position() const { return position_; }
  std::size_t Size() const { return bytes_.size(); }
  std::size_t Remaining() const { return bytes_.size() - position_; }
  // True once any read asked for more bytes than were left: the file is truncated.
  bool Overrun() const { return overrun_; }

 private:
  std::vector<uint8_t> bytes_;
  std::size_t position_ = 4;
  bool overrun_ = false;
};

}  // namespace pellumo
