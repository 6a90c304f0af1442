#pragma once
// A test suite that shares one private PulseAudio daemon (null sink and microphone, see
// pulse_fixture.h): started before the suite's first test, stopped after its last, and
// every test of it points this process's sound-server clients at it.
//
//   class CaptureTest : public tovra::testing::PulseSuite { ... uses daemon_ ... };

#include "support/pulse_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace tovra::testing {

class PulseSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    daemon_ = PulseDaemon::start({}, &error).release();
    ASSERT_TRUE(daemon_) << error;
  }
  static void TearDownTestSuite() {
    delete daemon_;
    daemon_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(daemon_); }

  // The suite's daemon; one suite runs at a time.
  static inline PulseDaemon* daemon_ = nullptr;
  ScopedPulseServer server_{daemon_ ? daemon_->serverAddress() : std::string()};
};

}  // namespace tovra::testing
