#pragma once

#include <string>

namespace pellumo {

// The social login's profile answer ("me?fields=id,name,picture,email") kept as the player's
// linked account: FBId from "id" (a decimal number, as text or number), FBName from "name",
// FBEmail from "email" and FBPicture from "picture" → "data" → "url" when present; the cached
// player configuration takes the name and the picture. False, and nothing kept, when the answer
// is not an object with a numeric "id".
bool KeepSocialProfile(const std::string& graphAnswer);

}  // namespace pellumo
