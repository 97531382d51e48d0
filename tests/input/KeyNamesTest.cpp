// Key strings from Qt key events and the key-name table of any-key answers.
#include "input/KeyNames.h"

#include <gtest/gtest.h>
#include <string>

using namespace sx;

namespace {

// Joins the UTF-16 code units of the string as decimal numbers with commas, so a key string reads
// like "121,8" and an empty string gives "".
std::string Codes(const QString& s)
{
    std::string out;
    // The comma goes in only once out already holds a number, so there is never a leading
    // separator.
    for (QChar c : s)
        out += (out.empty() ? "" : ",") + std::to_string(c.unicode());
    return out;
}

} // namespace

TEST(KeyStrings, QtKeysAndModifiersGiveTheLegacyTwoCharacterString)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* codes;
    };
    // Each expected string is the legacy key code followed by a shift number: Shift 1, Ctrl 2 and
    // Alt 4 are added together, so Ctrl+Alt gives 6 and all three give 7, while no modifier is
    // written as 8. The keypad modifier adds nothing to that number but changes the code, as
    // keypad 5 gives 101 where main-block 0 gives 48.
    const Case cases[] = {
        {Qt::Key_F10, Qt::NoModifier, "121,8"},
        {Qt::Key_F10, Qt::ShiftModifier, "121,1"},
        {Qt::Key_Return, Qt::NoModifier, "13,8"},
        {Qt::Key_Enter, Qt::KeypadModifier, "13,8"},
        {Qt::Key_A, Qt::NoModifier, "65,8"},
        {Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, "80,6"},
        {Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier, "83,3"},
        {Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, "90,7"},
        {Qt::Key_Escape, Qt::NoModifier, "27,8"},
        {Qt::Key_Space, Qt::NoModifier, "32,8"},
        {Qt::Key_0, Qt::NoModifier, "48,8"},
        {Qt::Key_5, Qt::KeypadModifier, "101,8"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, "106,8"},
        {Qt::Key_Asterisk, Qt::ShiftModifier, "56,1"},  // Shift+8 on the main block
        {Qt::Key_Exclam, Qt::ShiftModifier, "49,1"},
        {Qt::Key_Colon, Qt::ShiftModifier, "186,1"},
        {Qt::Key_QuoteLeft, Qt::NoModifier, "192,8"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "9,1"},
        {Qt::Key_F1, Qt::NoModifier, "112,8"},
        {Qt::Key_F16, Qt::NoModifier, "127,8"},
        {Qt::Key_Delete, Qt::NoModifier, "46,8"},
        {Qt::Key_Shift, Qt::ShiftModifier, "16,1"},
        {Qt::Key_Apostrophe, Qt::NoModifier, "222,8"},
        {Qt::Key_VolumeUp, Qt::NoModifier, ""},        // no legacy code: no key string
    };
    for (const Case& c : cases)
        EXPECT_EQ(Codes(KeyStringOf(c.key, c.mods)), c.codes) << std::hex << c.key;
    // Built from a code and shift state directly, shift 0 is written as 8.
    EXPECT_EQ(KeyString(VK_F10, 0), QString(QChar(121)) + QChar(8));
    // Code 0 yields an empty string, with no shift number after it.
    EXPECT_EQ(KeyString(0, 0), QString());
}

TEST(KeyStrings, TheKeyNameTableNamesTheCodesAnAnswerStores)
{
    struct Case {
        int code;
        const char* name;
    };
    // Codes the table does not name, among them 0, 5, 128, 145, 223 and the negative -1, give an
    // empty name rather than any fallback.
    const Case cases[] = {{1, "LButton"},   {8, "Back"},     {13, "Return"},   {16, "Shift"},    {18, "Menu"},
                          {20, "Capital"},  {27, "Escape"},  {32, "Space"},    {44, "Snapshot"}, {47, "Help"},
                          {48, "0"},        {57, "9"},       {65, "A"},        {90, "Z"},        {96, "Numpad0"},
                          {105, "Numpad9"}, {106, "Multiply"}, {111, "Divide"}, {112, "F1"},     {127, "F16"},
                          {144, "Numlock"}, {186, ";"},      {191, "/"},       {192, "`"},       {219, "["},
                          {220, "\\"},      {222, "'"},      {5, ""},          {128, ""},        {145, ""},
                          {0, ""},          {223, ""},       {-1, ""}};
    // The name is converted to a std::string so it compares by content with the expected C string.
    for (const Case& c : cases)
        EXPECT_EQ(KeyName(c.code).toStdString(), c.name) << c.code;
}
