/*
 * Turns one HTTP GET into either a sprite or the reason there is none. The response goes through
 * the network, status and decoding checks in turn, and the first that fails decides the outcome.
 */
#include "engine/image/RemoteImage.h"

#include "engine/image/SpriteImage.h"
#include "engine/platform/Texture.h"
#include "engine/services/HttpClient.h"

namespace engine {

HttpTransfer LoadRemoteImage(HttpClient& client, RenderDevice* device, std::string url, int width, int height,
                             std::function<void(const RemoteImage&)> done) {
  // The device is captured as a raw pointer, so it must outlive the transfer.
  return client.Get(url, [device, url, width, height, done = std::move(done)](const HttpResponse& response) {
    RemoteImage result;
    result.status = response.status;
    if (response.networkError) {
      result.outcome = RemoteImage::Outcome::kNetworkError;
      result.error = response.error;
    } else if (response.status != 200) {
      // Only the status explains this case: a 404 arrives with an empty error.
      result.outcome = RemoteImage::Outcome::kHttpStatus;
    } else if (auto bitmap = DecodeImage(response.Bytes(), width, height); !bitmap) {
      result.outcome = RemoteImage::Outcome::kUndecodable;
      result.error = bitmap.error().message;
    } else {
      result.outcome = RemoteImage::Outcome::kLoaded;
      result.sprite = MakeSprite(url, bitmap.value(), device);
    }
    if (done) done(result);
  });
}

}  // namespace engine
