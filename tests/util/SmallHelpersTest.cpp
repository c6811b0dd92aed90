#include "util/Bits.h"
#include "util/DpiScale.h"
#include "util/EventWait.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace rendo {
namespace {

TEST(BitsTest, FlagsCountFromOneAndOnlyTwentyFourCanBeSet)
{
    std::uint32_t set = 0;
    set = SetBit(set, 1);
    set = SetBit(set, 24);
    set = SetBit(set, 25); // refused
    set = SetBit(set, 0);  // refused
    EXPECT_EQ(set, 0x00800001u);
    EXPECT_TRUE(TestBit(set, 1));
    EXPECT_TRUE(TestBit(set, 24));
    EXPECT_FALSE(TestBit(set, 2));
    EXPECT_TRUE(TestBit(0x80000000u, 32));
    EXPECT_FALSE(TestBit(0xFFFFFFFFu, 33));
    EXPECT_FALSE(TestBit(0xFFFFFFFFu, 0));
}

TEST(DpiScaleTest, ScaleToDpiTruncatesTowardZero)
{
    EXPECT_EQ(ScaleToDpi(100, 144, 96), 150);
    EXPECT_EQ(ScaleToDpi(-7, 96, 144), -4);
    EXPECT_EQ(ScaleToDpi(13, 120, 120), 13);
    SetScreenDpi(120);
    EXPECT_EQ(ScaleToDpi(10, 96, 0), 8);
    SetScreenDpi(96);
}

TEST(EventWaitTest, WaitMsWaitsAtLeastTheTimeAsked)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(WaitMs(20), 1);
    EXPECT_GE(timer.elapsed(), 20);
}

} // namespace
} // namespace rendo
