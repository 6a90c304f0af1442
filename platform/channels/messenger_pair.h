#pragma once
// The pipe between the application and its native plug-ins: two connected messenger
// ends living in one process. A message sent on one end reaches the handler that the
// other end set for the same channel, on the main thread, whichever thread sent it; the
// reply travels back to the sender, also on the main thread. A message for a channel
// that has no handler is answered with an empty reply.
//
// Create the pair on the main thread, with the Qt application object in place, and keep
// it for as long as anyone may send on either end; jobs still queued when the pair is
// destroyed are dropped.

#include "platform/channels/binary_messenger.h"

#include <memory>

namespace tovra::channels {

class MessengerPair {
 public:
  MessengerPair();
  ~MessengerPair();
  MessengerPair(const MessengerPair&) = delete;
  MessengerPair& operator=(const MessengerPair&) = delete;

  BinaryMessenger* applicationEnd();
  BinaryMessenger* pluginEnd();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tovra::channels
