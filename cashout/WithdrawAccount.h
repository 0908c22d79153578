#pragma once

#include <cstdint>
#include <string>

namespace pellumo {

// The checks of a withdrawal's account entry, in their order: the first field filled in, an
// "@" in it, both fields the same, a linked social account. Returns the alert text of the first
// check that fails, or "" when the entry may be sent. Nothing else about the address is checked
// here (the server checks that it is a real e-mail address).
std::string CheckWithdrawAccount(const std::string& account, const std::string& again, int64_t socialId);

}  // namespace pellumo
