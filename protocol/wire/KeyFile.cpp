/*
 * Keeps the three secret keys in a JSON file and hands them out as one KeySet. LoadOrCreateKeyFile
 * passes an existing file to ReadKeyFile, and otherwise draws new keys, writes them and returns
 * them without reading the file back. A failure comes back with ok false, default keys and a
 * message that names the path or field but not the value read.
 */
#include "protocol/wire/KeyFile.h"

#include "protocol/wire/WireRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pellumo::wire {
namespace {

KeyFileResult Fail(std::string message) {
  KeyFileResult result;
  result.error = std::move(message);
  return result;
}

bool WriteOwnerOnly(const std::string& path, const std::string& text, std::string& error) {
  const std::string temp = path + ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL refuses an existing name, hence the unlink of a leftover first. A newly created file
  // also gets mode 0600 from the start; open ignores the mode for one that exists.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + temp + ": " + std::strerror(errno);
    return false;
  }
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // A write may be partial: if 100 of 250 bytes are taken, the loop continues with the other
    // 150.
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot write " + temp + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  // The temp file lies in the same directory, so the rename swaps in the complete file in one
  // step.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temp + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

KeyFileResult ReadKeyFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return Fail("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad syntax yields a discarded value, which is_object() also rejects.
  const Json j = Json::parse(text.str(), nullptr, false);
  if (!j.is_object()) return Fail(path + " is not a JSON object");
  KeyFileResult result;
  const std::pair<const char*, Key32*> fields[] = {{"body_key", &result.keys.body_key},
                                                   {"tk_key", &result.keys.tk_key},
                                                   {"offerwall_secret", &result.keys.offerwall_secret}};
  for (const auto& [name, target] : fields) {
    const auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return Fail(path + ": missing " + name);
    const auto key = ParseHexKey(it->get<std::string>());
    if (!key) return Fail(path + ": " + name + " is not 64 hexadecimal characters");
    *target = *key;
  }
  result.ok = true;
  return result;
}

KeyFileResult LoadOrCreateKeyFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    // 0077 covers every group and other permission: 0640 leaves 0040 and is tightened, 0600 leaves
    // 0.
    if ((info.st_mode & 0077) != 0) ::chmod(path.c_str(), 0600);
    return ReadKeyFile(path);
  }
  KeySet keys{RandomKey(), RandomKey(), RandomKey()};
  Json j = Json::object();
  j["body_key"] = KeyToHex(keys.body_key);
  j["tk_key"] = KeyToHex(keys.tk_key);
  j["offerwall_secret"] = KeyToHex(keys.offerwall_secret);
  std::string error;
  if (!WriteOwnerOnly(path, j.dump(2) + "\n", error)) return Fail(error);
  KeyFileResult result;
  result.ok = true;
  result.keys = keys;
  return result;
}

}  // namespace pellumo::wire
