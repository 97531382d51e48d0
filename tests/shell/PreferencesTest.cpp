// The lesson's preferences: defaults and reading rules, through the store's own
// preference-text reader.
#include "data/LessonStore.h"
#include "shell/Preferences.h"

#include <gtest/gtest.h>

using namespace sx;

namespace {
// Hands ReadLessonPreferences a lookup that reads each key from the given text through
// ReadPreferenceText, passing on the caller's fallback. The tests therefore check the reading
// rules without building a store. The text is captured by reference, which holds because the
// lambda is used only during this call.
LessonPreferences Read(const QString& text)
{
    return ReadLessonPreferences(
        [&](const QString& key, const QString& fallback) { return ReadPreferenceText(text, key, fallback); });
}
} // namespace

TEST(Preferences, DefaultsWithoutAnyText)
{
    // With empty text every key takes its fallback, so each expectation below is the default of
    // that preference.
    const LessonPreferences p = Read(QString());
    EXPECT_TRUE(p.Results);
    EXPECT_FALSE(p.Statistics);
    EXPECT_TRUE(p.UseExitKey);
    // The default exit key is two characters. The size check makes sure the second, non-printing
    // character is not lost.
    EXPECT_EQ(p.ExitKeyValue, QString(QChar(121)) + QChar(8));
    EXPECT_EQ(p.ExitKeyValue.size(), 2);
    EXPECT_FALSE(p.UseFrame);
    EXPECT_EQ(p.LessonFrame, "");
    EXPECT_TRUE(p.TileFrame);
    EXPECT_EQ(p.Width, 640);
    EXPECT_EQ(p.Height, 480);
    // The twip sizes are the pixel sizes times 15: 640 gives 9600 and 480 gives 7200.
    EXPECT_EQ(p.WidthTwips, 640 * 15);
    EXPECT_EQ(p.HeightTwips, 480 * 15);
    EXPECT_FALSE(p.ColourWarning);
    EXPECT_FALSE(p.ExitIf);
    EXPECT_EQ(p.ExitValue, 0);
    EXPECT_FALSE(p.DontShowResponses);
    EXPECT_FALSE(p.ForceAnswer);
    EXPECT_EQ(p.StatisticsDelimeter, ",");
    EXPECT_EQ(p.PassRate, 100);
    EXPECT_FALSE(p.RepeatLesson);
    EXPECT_FALSE(p.Bit32);
    EXPECT_EQ(p.ExitTimeOn, 0);
    EXPECT_EQ(p.ExitTimeValue, 0);
    EXPECT_TRUE(p.ShowExitMessage);
    EXPECT_EQ(p.AutoScoring, "0");
    EXPECT_EQ(p.MaxObjectID, "99999");
}

TEST(Preferences, ReadingRulesTable)
{
    // Each case gives preference text, a predicate on the result and a label. Width and Height
    // below 3000 are taken as pixels and multiplied by 15 (800 gives 12000, 2999 gives 44985).
    // From 3000 up the value is kept as twips. A non-number gives 0. PassRate rounds half to even
    // (70.5 gives 70, 71.5 gives 72), an overflowing value gives 0, and an empty value keeps the
    // default 100.
    struct Case {
        // The whole preference text for the case, with CRLF line ends as the store writes them.
        const char* text;
        // LessonFrame keeps its first 12 characters with trailing spaces trimmed. Keys match with
        // exact case. "True" or any non-zero number turns a flag on, and other words leave it off.
        // A blank ShowExitMessage reads as on, while a blank ColourWarning reads as off.
        std::function<bool(const LessonPreferences&)> check;
        const char* what;
    } cases[] = {
        {"Width=12000\r\nHeight=9000\r\n", [](auto& p) { return p.WidthTwips == 12000 && p.HeightTwips == 9000; }, "twips"},
        {"Width=800\r\nHeight=600\r\n", [](auto& p) { return p.WidthTwips == 12000 && p.HeightTwips == 9000; }, "pixels"},
        {"Width=2999\r\n", [](auto& p) { return p.WidthTwips == 2999 * 15; }, "below 3000"},
        {"Width=3000\r\n", [](auto& p) { return p.WidthTwips == 3000; }, "3000 is twips"},
        {"Width=abc\r\n", [](auto& p) { return p.Width == 0 && p.WidthTwips == 0; }, "not a number"},
        {"PassRate=70.5\r\n", [](auto& p) { return p.PassRate == 70; }, "half to even"},
        {"PassRate=71.5\r\n", [](auto& p) { return p.PassRate == 72; }, "half to even up"},
        {"PassRate=99999\r\n", [](auto& p) { return p.PassRate == 0; }, "overflow gives 0"},
        {"PassRate=\r\n", [](auto& p) { return p.PassRate == 100; }, "empty gives the default"},
        {"LessonFrame=FRAME~1.BMP My long frame.bmp\r\n", [](auto& p) { return p.LessonFrame == "FRAME~1.BMP"; }, "12 chars"},
        {"LessonFrame=SHORT.BMP   long name\r\n", [](auto& p) { return p.LessonFrame == "SHORT.BMP"; }, "trailing spaces"},
        {"autoscoring=-1\r\nresults=0\r\n", [](auto& p) { return p.AutoScoring == "0" && p.Results; }, "exact case"},
        {"Results=True\r\n", [](auto& p) { return p.Results; }, "True"},
        {"Results=yes\r\n", [](auto& p) { return !p.Results; }, "not a truth value"},
        {"Results=0\r\nUseExitKey=False\r\n", [](auto& p) { return !p.Results && !p.UseExitKey; }, "off"},
        {"Statistics=2\r\n", [](auto& p) { return p.Statistics; }, "any non-zero number"},
        {"ColourWarning=   \r\n", [](auto& p) { return !p.ColourWarning; }, "lenient blank"},
        {"ShowExitMessage=   \r\n", [](auto& p) { return p.ShowExitMessage; }, "lenient blank gives 1"},
        {"ShowExitMessage=0\r\n", [](auto& p) { return !p.ShowExitMessage; }, "lenient off"},
        {"ShowExitMessage=maybe\r\n", [](auto& p) { return !p.ShowExitMessage; }, "lenient junk"},
        {"32BIT= \r\n", [](auto& p) { return !p.Bit32; }, "32BIT blank"},
        {"32BIT=True\r\n", [](auto& p) { return p.Bit32; }, "32BIT on"},
        {"ExitTimeOn=0\r\nExitTimeValue=30\r\n", [](auto& p) { return p.ExitTimeValue == 0; }, "no limit"},
        {"ExitTimeOn=1\r\nExitTimeValue=30\r\n", [](auto& p) { return p.ExitTimeOn == 1 && p.ExitTimeValue == 30; }, "limit"},
        {"ExitKeyValue=z\x01\r\n", [](auto& p) { return p.ExitKeyValue == QString("z\x01"); }, "exit key text"},
        {"StatisticsDelimeter=;\r\n", [](auto& p) { return p.StatisticsDelimeter == ";"; }, "delimiter"},
        {"Width=640", [](auto& p) { return p.WidthTwips == 640 * 15; }, "a last line without its line end"},
    };
    for (const Case& c : cases) {
        // The label appears in any failure message, so a failing row can be found in the table.
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.check(Read(QString::fromUtf8(c.text))));
    }
}
