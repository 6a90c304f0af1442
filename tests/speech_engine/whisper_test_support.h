#pragma once
// A private application data folder per test, so that model files of one test never
// reach another.

#include "speech_engine/whisper_model.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ModelDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    previousDataHome_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    modelDir_ = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(modelDir_.startsWith(home_.path())) << modelDir_.toStdString();
    previousBase_ = tovra::modelBaseAddress();
    previousStallLimit_ = tovra::modelDownloadStallLimit();
  }
  void TearDown() override {
    // Downloads release their network objects through the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tovra::setModelBaseAddress(previousBase_);
    tovra::setModelDownloadStallLimit(previousStallLimit_);
    qputenv("XDG_DATA_HOME", previousDataHome_);
  }

  QTemporaryDir home_;
  QString modelDir_;

 private:
  QByteArray previousDataHome_;
  QString previousBase_;
  std::chrono::milliseconds previousStallLimit_{};
};
