// Runs the fuzz entry point over the checked-in seeds in every build, so that the seeds
// (and any input that once was a finding, once added to them) keep decoding soundly
// without a clang build.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(CodecSeedTest, EverySeedDecodesSoundly) {
  QDir corpus(QStringLiteral(TOVRA_CODEC_CORPUS_DIR));
  const QStringList seeds = corpus.entryList(QDir::Files);
  ASSERT_FALSE(seeds.isEmpty());
  for (const QString& name : seeds) {
    QFile file(corpus.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())),
              0)
        << name.toStdString();
  }
}
