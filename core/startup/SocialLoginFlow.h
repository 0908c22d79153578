#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}

namespace pellumo {

// Linking a social account, as the login dialog and the withdrawal confirmation both do: log
// in with the read permissions, then read the profile with the Graph request and keep it.
//
// Start logs "FB.IsLoggedIn>>>>>>:" with the flag and the result, then: no SDK or no result:
// the alert "Login Fail"; an error text: an alert with it; not logged in: nothing. Logged in:
// the profile is read and LinkProfile runs; when it linked one, `onLinked` runs. The callbacks
// do nothing once `owner` is gone.
class SocialLoginFlow {
 public:
  static void Start(engine::Node* owner, std::function<void()> onLinked);

  // Keeps the profile answer (a JSON object as text): FBId from "id" (a number, or a number in
  // text), FBName from "name", FBEmail from "email", FBPicture from "picture" → "data" → "url",
  // each when present (the name and picture also go into the cached player configuration). Then
  // LOGIN is sent again, the toast "Login Success" shows for 1.5 s and UPDATE_AVATAR is
  // dispatched. False, and nothing kept, without an "id" or with one that is not a number.
  static bool LinkProfile(const std::string& json);
};

}  // namespace pellumo
