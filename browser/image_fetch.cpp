#include "browser/image_fetch.h"

#include <wininet.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "skin/external_functions.h"
#include "win32/scoped.h"

struct ImageFetcher::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::pair<uint32_t, ImageRequest>> queue;  // page generation, request
  // Results for the view. The message only wakes it: a message another program posts carries
  // nothing the view would take.
  std::vector<std::unique_ptr<FetchedImage>> done;
  uint32_t generation = 0;
  HWND notify = nullptr;  // null once the view is gone
  UINT message = 0;
  int workers = 0, waiting = 0;

  bool Current(uint32_t asked) {
    std::lock_guard lock(mutex);
    return notify && asked == generation;
  }
};

namespace {

using Clock = std::chrono::steady_clock;

// COM for the decoder, per fetching thread.
struct ComThread {
  ComThread() : started(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~ComThread() {
    if (started) CoUninitialize();
  }
  bool started;
};

// The picture's bytes, or nothing: no answer, not 200, longer than allowed, too slow, or no longer
// wanted.
std::optional<std::string> Download(HINTERNET internet, const std::pair<uint32_t, ImageRequest>& job,
                                    ImageFetcher::Shared& shared) {
  const html::ImageAddress& address = job.second.address;
  ScopedInternetHandle connection(InternetConnectA(internet, address.host.c_str(), address.port, nullptr, nullptr,
                                                   INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection) return std::nullopt;
  const char* accept[] = {"image/*", nullptr};
  const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
                      INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH | (address.secure ? INTERNET_FLAG_SECURE : 0);
  ScopedInternetHandle request(
      HttpOpenRequestA(connection.get(), "GET", address.path.c_str(), nullptr, nullptr, accept, flags, 0));
  if (!request) return std::nullopt;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    DWORD timeout = ImageFetcher::kTimeoutMs;
    InternetSetOptionA(request.get(), option, &timeout, sizeof timeout);
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(ImageFetcher::kTimeoutMs);
  if (!HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0)) return std::nullopt;
  DWORD status = 0, size = sizeof status;
  if (!HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
      status != 200)
    return std::nullopt;
  DWORD announced = 0;
  size = sizeof announced;
  const bool lengthKnown =
      HttpQueryInfoA(request.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &announced, &size, nullptr);
  if (lengthKnown && announced > ImageFetcher::kMaxBytes) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request.get(), buffer, sizeof buffer, &read)) return std::nullopt;
    if (read == 0) {
      // A transfer cut off before its announced end is no whole picture.
      if (lengthKnown && bytes.size() != announced) return std::nullopt;
      return bytes;
    }
    bytes.append(buffer, read);
    if (bytes.size() > ImageFetcher::kMaxBytes || Clock::now() > deadline || !shared.Current(job.first))
      return std::nullopt;
  }
}

void Work(std::shared_ptr<ImageFetcher::Shared> shared) {
  ComThread com;
  ScopedInternetHandle internet(InternetOpenA("Quorvane", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  for (;;) {
    std::pair<uint32_t, ImageRequest> job;
    {
      std::unique_lock lock(shared->mutex);
      ++shared->waiting;
      const bool woken = shared->wake.wait_for(lock, std::chrono::seconds(30),
                                               [&] { return !shared->notify || !shared->queue.empty(); });
      --shared->waiting;
      if (!woken || !shared->notify) {  // idle for a while, or the view is gone
        --shared->workers;
        return;
      }
      job = std::move(shared->queue.front());
      shared->queue.pop_front();
      if (job.first != shared->generation) continue;
    }
    std::optional<std::string> bytes = internet ? Download(internet.get(), job, *shared) : std::nullopt;
    auto result = std::make_unique<FetchedImage>();
    result->generation = job.first;
    result->index = job.second.index;
    if (bytes && com.started) result->picture = DecodeImage(*bytes);
    std::lock_guard lock(shared->mutex);
    if (shared->notify && job.first == shared->generation) {
      shared->done.push_back(std::move(result));
      PostMessageW(shared->notify, shared->message, 0, 0);
    }
  }
}

// The fetching threads call WinINet through the external function table: its rows are bound here,
// on the view's thread, before any of them runs. The library stays loaded to the end of the process:
// the program's exit unloads the table's libraries while a transfer may still be under way.
void BindWinInet() {
  static bool bound = false;
  if (bound) return;
  for (ExternalRow row : {kInternetOpenA, kInternetConnectA, kInternetCloseHandle, kHttpOpenRequestA,
                          kInternetSetOptionA, kHttpSendRequestA, kInternetReadFile, kHttpQueryInfoA}) {
    const FARPROC function = BindExternal(ExternalRowOf(row));
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(function), &pinned);
  }
  bound = true;
}

}  // namespace

ImageFetcher::ImageFetcher(HWND notify, UINT message) : shared_(std::make_shared<Shared>()) {
  shared_->notify = notify;
  shared_->message = message;
}

ImageFetcher::~ImageFetcher() {
  std::lock_guard lock(shared_->mutex);
  shared_->notify = nullptr;
  shared_->queue.clear();
  shared_->done.clear();
  shared_->wake.notify_all();
}

std::vector<std::unique_ptr<FetchedImage>> ImageFetcher::TakeResults() {
  std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->done, {});
}

void ImageFetcher::Fetch(uint32_t generation, std::vector<ImageRequest> requests) {
  if (!requests.empty()) BindWinInet();
  std::lock_guard lock(shared_->mutex);
  shared_->generation = generation;
  shared_->queue.clear();
  for (ImageRequest& request : requests) shared_->queue.emplace_back(generation, std::move(request));
  // A thread per transfer up to the limit; threads that wait take the rest.
  for (int idle = shared_->waiting; shared_->workers < kMaxTransfers && idle < static_cast<int>(shared_->queue.size());
       ++idle) {
    ++shared_->workers;
    std::thread(Work, shared_).detach();
  }
  shared_->wake.notify_all();
}
