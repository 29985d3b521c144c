/*
 * Tests the global flag list, whose keys are stored upper-cased and so looked up in any case. It
 * also tests the timing printer, which right-aligns milliseconds to four columns and ends each
 * printed line with CR LF. FlagTest clears FlagList around each test because New and Add both
 * append to it.
 */
#include <gtest/gtest.h>

#include <string>

#include "planetgen/Flag.h"
#include "planetgen/Time.h"

using namespace kestrel;

namespace {

class FlagTest : public ::testing::Test {
protected:
    void SetUp() override { FlagList.Clear(); }
    void TearDown() override { FlagList.Clear(); }
};

TEST_F(FlagTest, KeysAreUpperCasedAndSwitchFlipsEveryDuplicate) {
    std::shared_ptr<TFlag> handle = TFlag::New();
    handle->Add("Wireframe", 0);
    handle->Add("blink", 5);
    // New appended the handle and each Add one more flag, making three entries.
    EXPECT_EQ(FlagList.Count(), 3u);
    EXPECT_EQ(handle->key, "");  // Add leaves the flag it is called on alone
    EXPECT_EQ(TFlag::Get("wireframe"), 0);
    handle->Switch("WIREFRAME");
    EXPECT_EQ(TFlag::Get("WireFrame"), 1);
    handle->Switch("wireframe");
    EXPECT_EQ(TFlag::Get("WIREFRAME"), 0);
    handle->Switch("blink");
    // Switch stores 1 - value, so 0 and 1 swap and 5 becomes 1 - 5 = -4.
    EXPECT_EQ(TFlag::Get("BLINK"), -4);
    // The handle's own key is empty, so an empty key finds it first.
    EXPECT_EQ(TFlag::Get(""), 0);          // the handle itself
    EXPECT_EQ(TFlag::Get("missing"), 0);
    handle->Switch("missing");              // changes nothing

    handle->Add("blink", 7);                // duplicates: Get sees the oldest
    EXPECT_EQ(TFlag::Get("blink"), -4);
    handle->Switch("blink");
    // Switch changed both blink flags: the oldest from -4 back to 5, the newer from 7 to 1 - 7 =
    // -6.
    EXPECT_EQ(TFlag::Get("blink"), 5);
    EXPECT_EQ(FlagList.Last()->value, -6);

    // Set returns 1 only when the stored value already equals the given one, and never writes it.
    EXPECT_EQ(handle->Set("blink", 5), 1);  // only compares
    EXPECT_EQ(handle->Set("blink", 9), 0);
    EXPECT_EQ(TFlag::Get("blink"), 5);
    EXPECT_EQ(handle->Set("missing", 0), 0);
}

TEST(Time, TimingLinesRightAlignTheMilliseconds) {
    const struct {
        int ms;
        const char* line;
    } cases[] = {{5, "   5ms: Brushes placed"},
                 {37, "  37ms: Brushes placed"},
                 {1520, "1520ms: Brushes placed"},
                 {12345, "12345ms: Brushes placed"}};
    // Numbers wider than four digits are printed whole, which pushes the text right.
    for (const auto& c : cases) EXPECT_EQ(TTime::TimingLine(c.ms, "Brushes placed"), c.line);
    // Format returns only the padding that brings a text up to the width: four spaces for an empty
    // text, three for one character, none once the text is as wide or wider.
    EXPECT_EQ(TTime::Format("12345", 4), "");
    EXPECT_EQ(TTime::Format("", 4), "    ");
    EXPECT_EQ(TTime::Format("7", 4), "   ");
}

TEST(Time, PrintsOnlyNonEmptyTextsEndedByCrLf) {
    TTime watch;
    testing::internal::CaptureStdout();
    // These calls with empty texts add nothing to the captured output.
    watch.TotalStart("");
    watch.Start("");
    watch.Stop("");
    // TotalStart prints its text as a 0 ms timing line and Start prints its text bare. Stop and
    // TotalStop print timing lines for StepTime and TotalTime.
    watch.TotalStart("Go");
    watch.Start("Step");
    watch.Stop("Done");
    watch.TotalStop("All");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_GE(TTime::StepTime, 0);
    // The total was started before the step and stopped after it, so it cannot be shorter.
    EXPECT_GE(TTime::TotalTime, TTime::StepTime);
    EXPECT_EQ(out, "   0ms: Go\r\nStep\r\n" + TTime::TimingLine(TTime::StepTime, "Done") + "\r\n" +
                       TTime::TimingLine(TTime::TotalTime, "All") + "\r\n");
}

}  // namespace
