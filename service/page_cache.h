// Answers by request target. Pages are a pure function of the target and the read-only lexicon, so
// an answer made once serves every later request for it. Bounded in bytes: the oldest entries of a
// full shard make room.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace service {

// An answer as it goes on the wire: the head for a kept-alive and for a closing connection, the body.
struct WireAnswer {
  std::string keepAliveHead;
  std::string closeHead;
  std::string body;
  size_t bytes() const { return keepAliveHead.size() + closeHead.size() + body.size(); }
};

class PageCache {
 public:
  explicit PageCache(size_t maxBytes);
  std::shared_ptr<const WireAnswer> Find(std::string_view target);
  void Insert(const std::string& target, std::shared_ptr<const WireAnswer> answer);

 private:
  struct TargetHash {
    using is_transparent = void;
    size_t operator()(std::string_view target) const { return std::hash<std::string_view>()(target); }
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const WireAnswer>, TargetHash, std::equal_to<>> entries;
    std::deque<std::string> order;  // oldest first
    size_t bytes = 0;
  };
  static constexpr size_t kShards = 16;
  Shard& ShardOf(std::string_view target);

  size_t shardBytes_;
  std::array<Shard, kShards> shards_;
};

}  // namespace service
