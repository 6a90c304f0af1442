#pragma once
// Things that are slow to make (decoders, decoding processes), each in the hands of
// one user at a time: at most `limit` exist, and one given back is kept for the next
// user until it has been unused for `idleLifetime`, then ended by a housekeeping
// thread of its own.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tovra::speech {

template <typename Item>
class IdleKeeper {
 public:
  // `end` ends a kept item; `lastEnded`, when set, runs once nothing has been in use or
  // kept for `idleLifetime`, however the last item went (expired, or ended by its user
  // after a failure). Both run without the keeper's lock.
  IdleKeeper(int limit, std::chrono::milliseconds idleLifetime, std::function<void(Item)> end,
             std::function<void()> lastEnded = {})
      : limit_(std::max(1, limit)),
        idleLifetime_(idleLifetime),
        end_(std::move(end)),
        lastEnded_(std::move(lastEnded)) {}
  IdleKeeper(const IdleKeeper&) = delete;
  IdleKeeper& operator=(const IdleKeeper&) = delete;
  ~IdleKeeper() { close(); }

  // Ends every kept item now and stops the housekeeping; for a keeper about to go.
  // Items in use must have been given back or released first.
  void close() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    housekeeping_.notify_all();
    stopped_.wait(lock, [this] { return !housekeeperRunning_; });
    std::vector<Kept> rest = std::move(idle_);
    idle_.clear();
    alive_ -= int(rest.size());
    lock.unlock();
    for (Kept& kept : rest) end_(std::move(kept.item));
  }

  // A kept item (the one used last: the oldest are left to expire), or none, with room
  // made for one the caller makes. Waits while `limit` items are in use.
  std::optional<Item> takeOrReserve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!idle_.empty()) {
        Item item = std::move(idle_.back().item);
        idle_.pop_back();
        return item;
      }
      if (alive_ < limit_) break;
      available_.wait(lock);
    }
    ++alive_;
    return std::nullopt;
  }

  // The room made was not used (the item could not be made), or the user ended the
  // item itself.
  void release() {
    std::lock_guard lock(mutex_);
    --alive_;
    lastUse_ = std::chrono::steady_clock::now();
    available_.notify_one();
    keepHouseLocked();
  }

  void giveBack(Item item) {
    std::lock_guard lock(mutex_);
    idle_.push_back({std::move(item), std::chrono::steady_clock::now()});
    available_.notify_one();
    keepHouseLocked();
  }

  // Nothing in use and nothing kept.
  bool unused() {
    std::lock_guard lock(mutex_);
    return alive_ == 0 && idle_.empty();
  }

  int limit() const { return limit_; }

 private:
  struct Kept {
    Item item;
    std::chrono::steady_clock::time_point since;
  };

  // Something was used: its end, and the end of the last one, are due in time.
  void keepHouseLocked() {
    lastEndDue_ = bool(lastEnded_);
    if (housekeeperRunning_) {
      housekeeping_.notify_all();
      return;
    }
    if (closing_) return;
    try {
      std::thread([this] { keepHouse(); }).detach();
      housekeeperRunning_ = true;
    } catch (const std::system_error&) {
      // No thread to spare now: tried again at the next return.
    }
  }

  void keepHouse() {
    std::unique_lock lock(mutex_);
    for (;;) {
      const auto now = std::chrono::steady_clock::now();
      std::vector<Item> expired;
      while (!idle_.empty() && (closing_ || now >= idle_.front().since + idleLifetime_)) {
        expired.push_back(std::move(idle_.front().item));
        idle_.erase(idle_.begin());
      }
      if (!expired.empty()) {
        lock.unlock();
        for (Item& item : expired) end_(std::move(item));
        lock.lock();
        alive_ -= int(expired.size());
        available_.notify_all();
        continue;
      }
      if (!idle_.empty()) {
        housekeeping_.wait_until(lock, idle_.front().since + idleLifetime_);
        continue;
      }
      // Nothing kept: with nothing in use either, the last one's end is due once it
      // has been unused for the idle lifetime too.
      if (alive_ > 0 || !lastEndDue_) break;
      if (!closing_ && now < lastUse_ + idleLifetime_) {
        housekeeping_.wait_until(lock, lastUse_ + idleLifetime_);
        continue;
      }
      lastEndDue_ = false;
      lock.unlock();
      lastEnded_();
      lock.lock();
      // Items may have been made and given back meanwhile.
    }
    housekeeperRunning_ = false;
    stopped_.notify_all();
  }

  const int limit_;
  const std::chrono::milliseconds idleLifetime_;
  const std::function<void(Item)> end_;
  const std::function<void()> lastEnded_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::condition_variable housekeeping_;
  std::condition_variable stopped_;
  std::vector<Kept> idle_;  // oldest first
  int alive_ = 0;
  // When an item in use was last ended by its user.
  std::chrono::steady_clock::time_point lastUse_{};
  bool lastEndDue_ = false;
  bool housekeeperRunning_ = false;
  bool closing_ = false;
};

}  // namespace tovra::speech
