#include "engine/services/HttpClient.h"

#include "engine/base/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <strings.h>

#include <cassert>
#include <chrono>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace engine {

const HttpResponse& HttpTransfer::Response() const {
  assert(state_ && "HttpTransfer::Response() on a handle that refers to no transfer");
  return state_->response;
}

void HttpTransfer::OnDone(Callback callback) const {
  assert(state_ && "HttpTransfer::OnDone() on a handle that refers to no transfer");
  if (!callback || state_->cancelled) return;
  if (state_->done) {
    callback(state_->response);
  } else {
    state_->callbacks.push_back(std::move(callback));
  }
}

void HttpTransfer::Cancel() const {
  if (!state_ || state_->done || state_->cancelled) return;
  state_->cancelled = true;
  state_->callbacks.clear();
  if (auto cancel = std::move(state_->cancel)) cancel();
}

namespace {

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      Log::Error("http: libcurl failed to initialise; every transfer will fail");
    }
  });
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

struct HttpClient::Impl {
  // One transfer as libcurl sees it: its easy handle and everything the handle points into,
  // which must stay put until the handle is cleaned up.
  struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    char errorText[CURL_ERROR_SIZE] = {};
    std::shared_ptr<HttpTransfer::State> state;

    ~Transfer() {
      curl_easy_cleanup(easy);
      curl_slist_free_all(headers);
    }
  };

  Options options;
  CURLM* multi = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;
  // Requests refused before reaching libcurl, reported at the next Poll().
  std::deque<std::shared_ptr<HttpTransfer::State>> refused;
  // Transfers libcurl finished (answered or failed), delivered at the next Poll().
  std::vector<std::shared_ptr<HttpTransfer::State>> finished;
  std::function<void(const HttpRequest&)> observer;
  bool polling = false;

  // Moves every transfer as far as it can go without waiting; the ones that ended join
  // `finished`. Runs no callback of ours, so it may run from anywhere on the polling thread.
  void Drive() {
    if (multi == nullptr || running.empty()) return;
    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const auto it = running.find(easy);
      if (it == running.end()) continue;
      Transfer& t = *it->second;
      HttpResponse& response = t.state->response;
      if (msg->data.result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
      } else {
        response.networkError = true;
        response.error = t.errorText[0] != '\0' ? t.errorText : curl_easy_strerror(msg->data.result);
        response.body.clear();
      }
      // A finished transfer can no longer be cancelled through libcurl; Cancel() then only
      // drops its callbacks, which the delivery checks.
      finished.push_back(t.state);
      Remove(easy);
    }
  }

  // Builds the easy handle; returns the reason when the request cannot be sent.
  std::string Configure(Transfer& t) {
    const HttpRequest& r = t.request;
    for (const auto& [name, value] : r.headers) {
      if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
          name.find(':') != std::string::npos) {
        return "refused header \"" + name + "\": names must be non-empty without ':' and "
               "neither names nor values may hold line breaks";
      }
    }
    t.easy = curl_easy_init();
    if (t.easy == nullptr) return "libcurl could not create a transfer";
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t.state->response.body);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
    if (!options.userAgent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.transferTimeout.count()));

    bool hasContentType = false;
    for (const auto& [name, value] : r.headers) {
      // "Name;" is libcurl's way to send a header with an empty value; "Name:" would drop it.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      t.headers = curl_slist_append(t.headers, line.c_str());
      if (::strcasecmp(name.c_str(), "Content-Type") == 0) hasContentType = true;
    }
    if (r.method == HttpRequest::Method::Post) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      // libcurl would label the body as a form and wait for "100 Continue" on large bodies.
      if (!hasContentType) t.headers = curl_slist_append(t.headers, "Content-Type:");
      t.headers = curl_slist_append(t.headers, "Expect:");
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
      curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    return {};
  }

  void Remove(CURL* easy) {
    const auto it = running.find(easy);
    if (it == running.end()) return;
    curl_multi_remove_handle(multi, easy);
    it->second->state->cancel = nullptr;
    running.erase(it);
  }
};

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : impl_(std::make_unique<Impl>()) {
  InitCurlOnce();
  impl_->options = std::move(options);
  impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
  for (auto& [easy, transfer] : impl_->running) {
    curl_multi_remove_handle(impl_->multi, easy);
    transfer->state->cancel = nullptr;
    transfer->state->cancelled = true;
    transfer->state->callbacks.clear();
  }
  impl_->running.clear();
  const auto drop = [](const std::shared_ptr<HttpTransfer::State>& state) {
    state->cancelled = true;
    state->callbacks.clear();
  };
  std::for_each(impl_->refused.begin(), impl_->refused.end(), drop);
  std::for_each(impl_->finished.begin(), impl_->finished.end(), drop);
  curl_multi_cleanup(impl_->multi);
}

void HttpClient::SetOptions(Options options) { impl_->options = std::move(options); }

const HttpClient::Options& HttpClient::options() const { return impl_->options; }

void HttpClient::SetSendObserver(std::function<void(const HttpRequest&)> observer) {
  impl_->observer = std::move(observer);
}

HttpTransfer HttpClient::Send(HttpRequest request, HttpTransfer::Callback onDone) {
  if (impl_->observer) impl_->observer(request);
  auto state = std::make_shared<HttpTransfer::State>();
  if (onDone) state->callbacks.push_back(std::move(onDone));

  auto transfer = std::make_unique<Impl::Transfer>();
  transfer->request = std::move(request);
  transfer->state = state;
  std::string refusal = impl_->multi == nullptr ? "libcurl is not available" : impl_->Configure(*transfer);
  if (refusal.empty()) {
    const CURLMcode rc = curl_multi_add_handle(impl_->multi, transfer->easy);
    if (rc != CURLM_OK) refusal = curl_multi_strerror(rc);
  }
  if (!refusal.empty()) {
    state->response.networkError = true;
    state->response.error = std::move(refusal);
    impl_->refused.push_back(state);
    Impl* impl = impl_.get();
    state->cancel = [impl, raw = state.get()] {
      std::erase_if(impl->refused, [raw](const auto& s) { return s.get() == raw; });
    };
    return HttpTransfer(state);
  }
  CURL* easy = transfer->easy;
  Impl* impl = impl_.get();
  state->cancel = [impl, easy] { impl->Remove(easy); };
  impl_->running.emplace(easy, std::move(transfer));
  // On the wire now (connection, request), not at the next Poll(): the answer may then be in by
  // the time the frame waits for it.
  impl_->Drive();
  return HttpTransfer(state);
}

HttpTransfer HttpClient::Post(std::string url, std::string body,
                              std::vector<std::pair<std::string, std::string>> headers,
                              HttpTransfer::Callback onDone) {
  HttpRequest r;
  r.method = HttpRequest::Method::Post;
  r.url = std::move(url);
  r.body = std::move(body);
  r.headers = std::move(headers);
  return Send(std::move(r), std::move(onDone));
}

HttpTransfer HttpClient::Get(std::string url, HttpTransfer::Callback onDone) {
  HttpRequest r;
  r.url = std::move(url);
  return Send(std::move(r), std::move(onDone));
}

bool HttpClient::WaitForActivity(double seconds) {
  if (impl_->multi == nullptr) return false;
  if (!impl_->finished.empty() || !impl_->refused.empty()) return true;
  if (impl_->running.empty()) return false;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::clamp(seconds, 0.0, 1.0)));
  // libcurl moves the transfers while we wait; the wait ends when one of them ended, so the
  // next Poll() delivers it at once.
  while (impl_->finished.empty() && !impl_->running.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>((left + 999) / 1000), nullptr);
    impl_->Drive();
  }
  return true;
}

void HttpClient::Poll() {
  assert(!impl_->polling && "HttpClient::Poll() called from inside one of its own callbacks");
  impl_->polling = true;
  impl_->Drive();
  std::vector<std::shared_ptr<HttpTransfer::State>> finished(impl_->refused.begin(), impl_->refused.end());
  impl_->refused.clear();
  finished.insert(finished.end(), impl_->finished.begin(), impl_->finished.end());
  impl_->finished.clear();

  // Callbacks run after libcurl is done with its list, so they may send and cancel freely.
  for (auto& state : finished) {
    if (state->cancelled) continue;  // cancelled by an earlier callback of this batch
    state->cancel = nullptr;
    state->done = true;
    auto callbacks = std::move(state->callbacks);
    state->callbacks.clear();
    for (auto& callback : callbacks) callback(state->response);
  }
  impl_->polling = false;
}

std::size_t HttpClient::InFlight() const {
  const auto waiting = std::count_if(impl_->finished.begin(), impl_->finished.end(),
                                     [](const auto& state) { return !state->cancelled; });
  return impl_->running.size() + impl_->refused.size() + static_cast<std::size_t>(waiting);
}

}  // namespace engine
