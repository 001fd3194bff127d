/*
 * Splits the byte budget evenly over kShards shards picked by hashing the target, each with its
 * own mutex, so requests that land in different shards do not wait on each other. Insert charges
 * an entry its answer bytes plus twice the target's length (key and queue copy) and evicts in
 * insertion order, not by use.
 */
#include "service/page_cache.h"

#include <functional>

namespace service {

// Integer division: 64 MiB gives 4 MiB per shard, and a budget under 16 bytes gives 0, so nothing
// is ever kept.
PageCache::PageCache(size_t maxBytes) : shardBytes_(maxBytes / kShards) {}

PageCache::Shard& PageCache::ShardOf(std::string_view target) {
  return shards_[std::hash<std::string_view>()(target) % kShards];
}

std::shared_ptr<const WireAnswer> PageCache::Find(std::string_view target) {
  Shard& shard = ShardOf(target);
  std::lock_guard lock(shard.mutex);
  const auto found = shard.entries.find(target);
  return found == shard.entries.end() ? nullptr : found->second;
}

void PageCache::Insert(const std::string& target, std::shared_ptr<const WireAnswer> answer) {
  const size_t cost = answer->bytes() + target.size() * 2;
  // An entry costlier than a whole shard is never stored, so the eviction loop below never has to
  // remove the entry it just added.
  if (cost > shardBytes_) return;
  Shard& shard = ShardOf(target);
  std::lock_guard lock(shard.mutex);
  // A target already present keeps its first answer and is not charged twice.
  if (!shard.entries.emplace(target, std::move(answer)).second) return;
  shard.order.push_back(target);
  shard.bytes += cost;
  while (shard.bytes > shardBytes_ && !shard.order.empty()) {
    const auto oldest = shard.entries.find(shard.order.front());
    shard.bytes -= oldest->second->bytes() + oldest->first.size() * 2;
    shard.entries.erase(oldest);
    shard.order.pop_front();
  }
}

}  // namespace service
