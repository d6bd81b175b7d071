// The decisions and formulas behind the main window's meters, memory optimizer and booster, fed
// with supplied readings and times.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shared/Unit0.h"
#include "shell/Unit1a.h"

using namespace Unit1a;
using Unit0::MemoryStatus;

namespace {

constexpr double Second = 1.0 / 86400.0;

MemoryStatus Status(uint32_t totalMB, uint32_t freePercent) {
    MemoryStatus status;
    status.TotalMB = totalMB;
    status.FreePercent = freePercent;
    return status;
}

}  // namespace

TEST(ProcessorMeter, LoadFromIdleAndElapsedTime) {
    struct Case {
        double idle, elapsed;
        unsigned processors;
        int32_t load;
    };
    const Case cases[] = {
        // 100 - share x 100 + 0.5, halves to the even neighbour.
        {2, 4, 1, 50},  // 50.5
        {1, 4, 1, 76},  // 75.5
        {3, 4, 1, 26},  // 25.5
        {0, 4, 1, 100},  // 100.5
        {4, 4, 1, 0},    // 0.5
        {1, 8, 1, 88},   // 88.0
        // No time passed: the share counts as 1.
        {123, 0, 1, 0},
        {123, 0, 8, 0},
        // The idle time is summed over the processors: an idle 8-processor machine reported 7.9
        // processors idle over one second, a busy one 2 of 8.
        {7.9, 1, 8, 2},
        {2, 1, 8, 76},
        {4, 1, 8, 50},
        // More idle time than the processors can have gives a negative load.
        {12, 1, 8, -50},  // -49.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.idle << " / " << c.elapsed << " on " << c.processors);
        EXPECT_EQ(CpuUsageFrom(c.idle, c.elapsed, c.processors), c.load);
    }
}

TEST(ProcessorMeter, SystemTimesAsDoubles) {
    EXPECT_EQ(LargeIntegerToDouble(0), 0.0);
    EXPECT_EQ(LargeIntegerToDouble(0x180000000LL), 6442450944.0) << "the low half counts unsigned";
    EXPECT_EQ(LargeIntegerToDouble(-1), -1.0);
    EXPECT_EQ(LargeIntegerToDouble(133500000000000000LL), 133500000000000000.0);
}

class Optimizer : public ::testing::Test {
protected:
    // Ticks at noon; the last stamp a minute before.
    double now = 0.5;
    double lastTime = 0.5 - 60 * Second;
    uint32_t lastFreePercent = 0;
    int32_t target = 50;

    std::optional<int32_t> Tick(const MemoryStatus& status, int32_t cpu = 10, bool disabled = false) {
        return DecideMemDefrag(status, cpu, disabled, now, target, lastFreePercent, lastTime);
    }
};

TEST_F(Optimizer, RunsOnlyOnMachinesUpTo1000MB) {
    EXPECT_EQ(Tick(Status(1000, 40)), 50);
    lastFreePercent = 0;
    EXPECT_EQ(Tick(Status(1001, 40)), std::nullopt);
    EXPECT_EQ(lastFreePercent, 0u) << "a large machine is not even looked at";
    EXPECT_EQ(Tick(Status(0, 0)), std::nullopt) << "a failed reading";
    EXPECT_EQ(Tick(Status(512, 40), 10, true), std::nullopt) << "switched off";
    EXPECT_EQ(lastFreePercent, 0u);
}

TEST_F(Optimizer, AnUnchangedPercentageStartsNothingEvenFarBelowTheTarget) {
    lastFreePercent = 5;
    EXPECT_EQ(Tick(Status(512, 5)), std::nullopt);
    EXPECT_EQ(Tick(Status(512, 6)), 90);
    EXPECT_EQ(lastFreePercent, 6u);
}

TEST_F(Optimizer, HighLoadPostponesAndMovesTheStamp) {
    EXPECT_EQ(Tick(Status(512, 30), 76), std::nullopt);
    EXPECT_EQ(lastTime, now);
    EXPECT_EQ(lastFreePercent, 30u);
    // The next tick with a lower load still waits 10 seconds from that stamp.
    now += 4 * Second;
    EXPECT_EQ(Tick(Status(512, 29), 75), std::nullopt);
    now += 4 * Second;
    EXPECT_EQ(Tick(Status(512, 28), 75), std::nullopt);
    now += 4 * Second;
    EXPECT_EQ(Tick(Status(512, 27), 75), 50);
}

TEST_F(Optimizer, WaitsTenWholeSecondsAfterTheStamp) {
    struct Case {
        double last, now;
        bool runs;
    };
    const double noon = 0.5;
    const Case cases[] = {
        {noon, noon + 9.9 * Second, false},
        {noon, noon + 10 * Second, true},
        {noon + 10 * Second, noon, true},  // a stamp ahead of the clock counts the same
        {noon + 9 * Second, noon, false},
        // Times of day only: a stamp just before midnight and a tick just after lie a day apart.
        {1.0 - 3 * Second, 2 * Second, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.last << " -> " << c.now);
        lastFreePercent = 0;
        lastTime = c.last;
        now = c.now;
        EXPECT_EQ(Tick(Status(512, 40)).has_value(), c.runs);
    }
}

TEST_F(Optimizer, BlockShareAndTarget) {
    EXPECT_EQ(Tick(Status(512, 50)), std::nullopt) << "at the target";
    EXPECT_EQ(Tick(Status(512, 10)), 50) << "10 % free asks for the target's share";
    EXPECT_EQ(Tick(Status(512, 9)), 90) << "below 10 % free asks for 90 %";

    EXPECT_EQ(NextTargetFreePercent(50, 45), 45);
    EXPECT_EQ(NextTargetFreePercent(50, 41), 41);
    EXPECT_EQ(NextTargetFreePercent(50, 40), 50) << "10 points below leaves the target";
    EXPECT_EQ(NextTargetFreePercent(50, 70), 70);
    EXPECT_EQ(NextTargetFreePercent(5, 0), 0);

    EXPECT_EQ(MemDefragBlockSize(1000, 90), 943718400u);
    EXPECT_EQ(MemDefragBlockSize(512, 50), 268435456u);
    EXPECT_EQ(MemDefragBlockSize(0, 90), 0u);
    EXPECT_EQ(MemDefragBlockSize(512, 0), 0u);
    EXPECT_FALSE(FillAndFreeBlock(0)) << "no block below one byte";
}

TEST(MainWindowMotion, ProgressWidthsAndTheDotsOrbit) {
    const std::vector<int> first = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int step = 0; step < static_cast<int>(first.size()); ++step) EXPECT_EQ(ProgressWidth(step), first[step]) << step;
    EXPECT_EQ(ProgressWidth(100), 125);

    struct Case {
        int32_t angle;
        LONG left, top;
    };
    const Case cases[] = {{-20, 401, 111}, {-80, 373, 78}, {-180, 416, 26}, {-270, 460, 70}, {-360, 416, 114}};
    for (const Case& c : cases) {
        const POINT p = OrbitPosition(c.angle);
        EXPECT_EQ(p.x, c.left) << c.angle;
        EXPECT_EQ(p.y, c.top) << c.angle;
    }
}

TEST(MainWindowMotion, TrayHintNamesTheProgramAndTheFreeMemory) {
    EXPECT_EQ(TrayHint(L"C:\\Tools\\edit.exe", 37), L"Accelerated program:\rC:\\Tools\\edit.exe\rFree memory: 37 %");
}
