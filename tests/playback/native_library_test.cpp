#include "playback/native_library.h"

#include "playback/native/native_abi.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each case runs in a process of its own, so each starts with the library not loaded.
class NativeLibraryTest : public ::testing::Test
{
protected:
    void TearDown() override { qunsetenv("TONVALE_NATIVE_DIR"); }
};

TEST_F(NativeLibraryTest, LoadsOnceFromTheBuildFolder)
{
    EXPECT_FALSE(NativeLibrary::isInitialized());
    EXPECT_THROW(NativeLibrary::contentHash(), std::logic_error); // a call before init
    ASSERT_NO_THROW(NativeLibrary::init());
    EXPECT_TRUE(NativeLibrary::isInitialized());
    EXPECT_EQ(NativeLibrary::contentHash(), NativeAbi::kContentHash);
    EXPECT_THROW(NativeLibrary::init(), std::logic_error);
}

TEST_F(NativeLibraryTest, AFolderWithoutTheLibraryFailsAndLeavesItUnloaded)
{
    TempDir empty;
    qputenv("TONVALE_NATIVE_DIR", empty.path().toUtf8());
    EXPECT_TRUE(NativeLibrary::primaryPath().startsWith(empty.path()));
    EXPECT_THROW(NativeLibrary::init(), std::runtime_error);
    EXPECT_FALSE(NativeLibrary::isInitialized());
}

TEST_F(NativeLibraryTest, ALibraryOfOtherCallsIsRefused)
{
    // Any shared library without the hash export stands for one built for other calls.
    TempDir dir;
    QFile::copy(QStringLiteral("/usr/lib/x86_64-linux-gnu/libz.so.1"),
        dir.filePath(QStringLiteral("libtonvale_native.so")));
    if (!QFile::exists(dir.filePath(QStringLiteral("libtonvale_native.so"))))
        GTEST_SKIP() << "no stand-in library";
    qputenv("TONVALE_NATIVE_DIR", dir.path().toUtf8());
    EXPECT_THROW(NativeLibrary::init(), std::logic_error);
    EXPECT_FALSE(NativeLibrary::isInitialized());
}

} // namespace
