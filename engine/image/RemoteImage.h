#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/services/HttpTransfer.h"

namespace engine {

class HttpClient;
class RenderDevice;
struct Sprite;

// A picture fetched over HTTP (avatars, prize pictures): what came back, told apart the way the
// callers need it — no answer, an answer that was not 200, bytes that were not a picture, or
// the sprite.
struct RemoteImage {
  enum class Outcome { kLoaded, kNetworkError, kHttpStatus, kUndecodable };

  Outcome outcome = Outcome::kNetworkError;
  std::string error;  // the network or decoding failure, for the log
  int status = 0;     // the HTTP status when there was an answer
  std::shared_ptr<Sprite> sprite;  // with kLoaded: width x height pixels, named after the URL
};

// GETs `url` with `client`, decodes the answer (PNG or JPEG) and resizes it to `width` x
// `height` pixels (both 0: its own size), and makes a sprite on `device`. `done` runs on the
// polling thread when it is over; cancel the returned transfer to drop it (a node that goes
// away before its picture arrives).
HttpTransfer LoadRemoteImage(HttpClient& client, RenderDevice* device, std::string url, int width, int height,
                             std::function<void(const RemoteImage&)> done);

}  // namespace engine
