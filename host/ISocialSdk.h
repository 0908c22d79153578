#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pellumo {

// The social network's SDK: initialisation, app activation, login with read permissions, Graph
// API requests and link sharing. Callbacks arrive on the main thread, from a later frame.
class ISocialSdk {
 public:
  // The outcome of a login. A null result (no result at all) is passed as nullptr.
  struct LoginResult {
    std::string error;       // non-empty when the login failed
    bool cancelled = false;  // the player closed the dialog
    bool isLoggedIn = false;
    std::string userId;      // the social id, decimal
    std::string accessToken; // a secret of the session: never logged
  };
  struct GraphResult {
    std::string error;      // non-empty when the request failed
    std::string rawResult;  // the answer: a JSON object as text
  };
  struct ShareResult {
    std::string error;
    bool cancelled = false;
    std::string postId;  // set when the link was shared
  };
  enum class HttpMethod { kGet, kPost };

  using InitDelegate = std::function<void()>;
  // Called with false when the SDK's own screens cover the game, true when the game shows again.
  using HideDelegate = std::function<void(bool isGameShown)>;

  virtual ~ISocialSdk() = default;

  virtual bool IsInitialized() const = 0;
  virtual void Init(InitDelegate onInitComplete, HideDelegate onHideGame) = 0;
  virtual void ActivateApp() = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                        std::function<void(const LoginResult* result)> callback) = 0;
  virtual void API(const std::string& query, HttpMethod method, std::function<void(const GraphResult& result)> callback) = 0;
  virtual void ShareLink(const std::string& url, const std::string& title,
                         std::function<void(const ShareResult& result)> callback) = 0;
};

}  // namespace pellumo
