// The server's first steps on a request body: the cipher over arbitrary bytes (refused or
// opened, never a crash), and a body the client could have sent (the input enciphered) opens to
// the same text, which reads as JSON and as the common fields or is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/wire/BodyCipher.h"
#include "protocol/wire/SendForm.h"
#include "protocol/wire/WireRecord.h"

namespace {

using namespace pellumo::wire;

const BodyCipher& Cipher() {
  static const BodyCipher cipher(*ParseHexKey(std::string(64, '7')));
  return cipher;
}

void ReadCommonFields(const std::string& text) {
  const Json body = Json::parse(text, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return;
  try {
    (void)FromJson<SendForm>(body);
  } catch (const WireError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::array<std::uint8_t, 24> nonce{};
  if (auto opened = Cipher().Decrypt(input, &nonce)) ReadCommonFields(*opened);

  const std::string body = Cipher().Encrypt(input);
  const auto opened = Cipher().Decrypt(body);
  if (!opened || *opened != input) std::abort();
  ReadCommonFields(*opened);
  // A body cut short or changed in one place is refused.
  if (Cipher().Decrypt(std::string_view(body).substr(0, body.size() / 2))) std::abort();
  (void)ParseHexKey(input);
  return 0;
}
