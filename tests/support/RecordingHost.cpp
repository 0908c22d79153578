/*
 * Call tries the keyed answers first, then logs the call in two lists kept in step, and only then
 * looks for a result. A call is therefore on record even when nothing answers it and an empty
 * value goes back. CallsOf filters the text list, while Reports works from the stored arguments.
 */
#include "tests/support/RecordingHost.h"

#include "core/state/PlatformServices.h"

namespace testsupport {

RecordingHost::RecordingHost(const pellumo::wire::KeySet& keys)
    : cipher_(Cipher{pellumo::wire::BodyCipher(keys.body_key), pellumo::wire::TkSigner(keys.tk_key)}) {}

std::string RecordingHost::Text(const pellumo::HostValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (auto* l = std::get_if<int64_t>(&v)) return std::to_string(*l);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  // std::to_string writes six decimals, so 0.5 reads "0.500000" in a call line.
  if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
  return "null";
}

pellumo::HostValue RecordingHost::Call(std::string_view method, const std::vector<pellumo::HostValue>& args) {
  // This returns before the results table is read, so a table entry for this name has no effect on
  // a keyed host. A missing or non-string body throws.
  if (cipher_ && method == "encryption") return cipher_->cipher.Encrypt(std::get<std::string>(args.at(0)));
  if (cipher_ && method == "getTKString") return cipher_->signer.Sign(pellumo::PlatformServices::Get().DeviceId());
  std::string line(method);
  line += "(";
  for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + Text(args[i]);
  calls.push_back(line + ")");
  received.push_back({std::string(method), args});
  if (auto it = results.find(std::string(method)); it != results.end()) return it->second;
  if (method == "isDebug") return debug;
  if (method == "getReferrers") return referrer;
  return {};
}

std::vector<std::string> RecordingHost::CallsOf(std::string_view method) const {
  std::vector<std::string> out;
  // The bracket ends the name, so asking for "get" does not also return "getReferrers()".
  const std::string prefix = std::string(method) + "(";
  for (const auto& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}

std::vector<RecordingHost::Report> RecordingHost::Reports() const {
  std::vector<Report> out;
  for (const auto& r : received)
    if (r.method == "reportEvent" && r.args.size() == 3) out.push_back({Text(r.args[0]), Text(r.args[1]), Text(r.args[2])});
  return out;
}

}  // namespace testsupport
