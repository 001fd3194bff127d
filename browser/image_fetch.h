// Fetches a page's pictures in the background so that the page's text never waits for them: at
// most four transfers at once, each given 10 seconds and 4 MB, decoded on the fetching thread. The
// results wait in the fetcher; `message`, posted to the view without data, says that some are there.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "browser/image_address.h"
#include "browser/image_decode.h"

struct FetchedImage {
  uint32_t generation = 0;  // of the page that asked for it
  uint32_t index = 0;       // of BoxTree::images
  std::optional<DecodedImage> picture;  // nothing: the picture cannot come
};

struct ImageRequest {
  uint32_t index = 0;
  html::ImageAddress address;
};

class ImageFetcher {
 public:
  static constexpr int kMaxTransfers = 4;
  static constexpr DWORD kTimeoutMs = 10000;
  static constexpr size_t kMaxBytes = size_t{4} << 20;

  ImageFetcher(HWND notify, UINT message);
  // Posts nothing more; transfers under way end by themselves within their time.
  ~ImageFetcher();
  ImageFetcher(const ImageFetcher&) = delete;
  ImageFetcher& operator=(const ImageFetcher&) = delete;

  // Forgets what an earlier page asked for (its transfers break off at their next read) and fetches
  // these for page `generation`.
  void Fetch(uint32_t generation, std::vector<ImageRequest> requests);

  // The results that have arrived since the last call, oldest first.
  std::vector<std::unique_ptr<FetchedImage>> TakeResults();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};
