/*
 * Checks the conversions from Convert.h: rounding to whole numbers, overflow errors, reading
 * numbers from text loosely and strictly, truth values, number text and fixed date and time
 * notations. Failures must be SxError with the expected error number.
 */
#include "platform/Convert.h"
#include "platform/SxError.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace sx;

TEST(Convert, WholeNumbersRoundHalfToEven)
{
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, while 32767.4 and -32768.4 still
    // round into the 16-bit range.
    struct Case { double in; int expected; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2},
        {2.5001, 3}, {32767.4, 32767}, {-32768.4, -32768}, {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CInt(c.in), c.expected) << c.in;
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    // The minimum is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    // 70000.5 rounds down to the even 70000.
    EXPECT_EQ(CLng(-2147483648.0), -2147483647 - 1);
    EXPECT_EQ(CLng(70000.5), 70000);
}

TEST(Convert, OverflowIsAnError)
{
    // 32767.5 rounds to the even 32768 and -32768.6 to -32769, both outside the 16-bit range. NaN
    // overflows too.
    for (double v : {32767.5, -32768.6, 1e10, std::nan("")}) {
        try {
            CInt(v);
            FAIL() << v;
        } catch (const SxError& e) {
            EXPECT_EQ(e.number(), ErrOverflow);
        }
    }
    EXPECT_THROW(CLng(2147483647.5), SxError);
    EXPECT_THROW(CLng(-1e12), SxError);
}

TEST(Convert, LeadingNumber)
{
    // Val skips spaces even between digits ("1 2 3" is 123), takes D as an exponent and &H or &O
    // as hex or octal (&HFFFF reads as 16-bit -1). It stops at the first character that cannot
    // continue the number; without digits it gives 0.
    struct Case { const char* in; double expected; } cases[] = {
        {"12abc", 12}, {"  42", 42}, {"1 2 3", 123}, {"-3.5x", -3.5}, {".5", 0.5},
        {"1e3", 1000}, {"2D2", 200}, {"1.2.3", 1.2}, {"", 0}, {"abc", 0}, {"+7", 7},
        {"&H10", 16}, {"&O17", 15}, {"&HFFFF", -1}, {"12e", 12}, {"\t\n5", 5}, {"-", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.in)), c.expected) << c.in;
}

TEST(Convert, StrictNumbersAndTruth)
{
    // CDbl trims spaces, reads True as -1, and accepts a thousands comma. CIntText rounds "2.5"
    // half to even, giving 2.
    EXPECT_DOUBLE_EQ(CDbl(" 12.5 "), 12.5);
    EXPECT_DOUBLE_EQ(CDbl("True"), -1);
    EXPECT_DOUBLE_EQ(CDbl("false"), 0);
    EXPECT_DOUBLE_EQ(CDbl("1,000"), 1000);
    EXPECT_EQ(CIntText("2.5"), 2);
    for (const char* bad : {"", "12abc", "abc", "1 2"}) {
        try {
            CDbl(QString::fromUtf8(bad));
            FAIL() << bad;
        } catch (const SxError& e) {
            EXPECT_EQ(e.number(), ErrTypeMismatch) << bad;
        }
    }
    struct B { const char* in; bool expected; } bools[] = {
        {"True", true}, {"TRUE", true}, {"False", false}, {"-1", true}, {"0", false}, {"2", true},
    };
    for (const auto& b : bools)
        EXPECT_EQ(CBool(QString::fromUtf8(b.in)), b.expected) << b.in;
    // CBool rejects "yes", whereas TextToBool returns its fallback, true here.
    EXPECT_THROW(CBool("yes"), SxError);
    EXPECT_TRUE(TextToBool("yes", true));
    EXPECT_EQ(TruthValue(true), -1);
    EXPECT_EQ(TruthText(false), "0");
}

TEST(Convert, NumberText)
{
    // Numbers keep 15 significant digits, so 1/3 ends after fifteen 3s. 1e15 needs sixteen digits
    // and switches to exponent form, where the exponent has at least two digits (E-07).
    struct Case { double in; const char* expected; } cases[] = {
        {0, "0"}, {1, "1"}, {-2.5, "-2.5"}, {0.1, "0.1"}, {1e20, "1E+20"}, {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"}, {0.00001, "0.00001"}, {1.5e-7, "1.5E-07"}, {1.0 / 3.0, "0.333333333333333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText(c.in).toStdString(), c.expected) << c.in;
    EXPECT_EQ(NumberText(static_cast<float>(0.1f), 7).toStdString(), "0.1");
}

TEST(Convert, FixedDateAndTimeNotations)
{
    // LogDate is month-day-year with hyphens and LogTime drops the milliseconds, but
    // SecondsSinceMidnight keeps them as .25.
    const QDateTime t(QDate(2026, 12, 11), QTime(22, 36, 52, 250));
    EXPECT_EQ(LogDate(t), "12-11-2026");
    EXPECT_EQ(LogTime(t), "22:36:52");
    EXPECT_EQ(ShortTime(t.time()), "22:36");
    EXPECT_DOUBLE_EQ(SecondsSinceMidnight(t), 22 * 3600 + 36 * 60 + 52.25);
}
