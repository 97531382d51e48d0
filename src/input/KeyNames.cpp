/*
 * Maps keys between Qt and the lessons' numeric key codes. KeyCodeOfQtKey turns a Qt key and its
 * modifiers into a code. ShiftStateOf packs the modifiers into the shift bits, and KeyString joins
 * the two into the two-character key string. KeyStringOf chains all three, and KeyName reads a
 * name table for codes 1 to 222 that is built once and never changed.
 */
#include "input/KeyNames.h"

#include <array>

namespace sx {

namespace {

// The key-name table, indexed by key code (index 0 unused).
const std::array<QString, 223>& NameTable()
{
    // Built on the first call as a function-local static, so initialisation happens once even
    // across threads. Codes never set stay as empty strings.
    static const std::array<QString, 223> table = [] {
        std::array<QString, 223> t;
        auto set = [&t](int code, const char* name) { t[code] = QString::fromLatin1(name); };
        set(1, "LButton");
        set(2, "RButton");
        set(3, "Cancel");
        set(4, "MButton");
        set(8, "Back");
        set(9, "Tab");
        set(12, "Clear");
        set(13, "Return");
        set(16, "Shift");
        set(17, "Control");
        set(18, "Menu");
        set(19, "Pause");
        set(20, "Capital");
        set(27, "Escape");
        set(32, "Space");
        set(33, "PageUp");
        set(34, "PageDown");
        set(35, "End");
        set(36, "Home");
        set(37, "Left");
        set(38, "Up");
        set(39, "Right");
        set(40, "Down");
        set(41, "Select");
        set(42, "Print");
        set(43, "Execute");
        set(44, "Snapshot");
        set(45, "Insert");
        set(46, "Delete");
        set(47, "Help");
        // Codes 48 to 57 are named "0" to "9".
        for (int d = 0; d <= 9; ++d)
            t[48 + d] = QString(QChar(u'0' + d));
        // Codes 65 to 90 are named "A" to "Z"; for example, 80 is "P".
        for (int c = 0; c < 26; ++c)
            t[65 + c] = QString(QChar(u'A' + c));
        // Codes 96 to 105 are "Numpad0" to "Numpad9".
        for (int d = 0; d <= 9; ++d)
            t[96 + d] = QStringLiteral("Numpad") + QString::number(d);
        set(106, "Multiply");
        set(107, "Add");
        set(108, "Separator");
        set(109, "Subtract");
        set(110, "Decimal");
        set(111, "Divide");
        // F1 is code 112 and F16 is 127. KeyCodeOfQtKey also gives 128 to 135 for F17 to F24, and
        // those codes have no name here.
        for (int f = 1; f <= 16; ++f)
            t[111 + f] = QStringLiteral("F") + QString::number(f);
        set(144, "Numlock");
        set(186, ";");
        set(187, "=");
        set(188, ",");
        set(189, "-");
        set(190, ".");
        set(191, "/");
        t[192] = QString(QChar(96));
        set(219, "[");
        set(220, "\\");
        set(221, "]");
        set(222, "'");
        return t;
    }();
    return table;
}

} // namespace

QString KeyName(int keyCode)
{
    // Codes outside 1 to 222 give empty text, the same as unnamed codes inside the range such as
    // 91 from the Meta key.
    if (keyCode < 1 || keyCode > 222)
        return {};
    return NameTable()[static_cast<size_t>(keyCode)];
}

int ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    // Meta is not counted, so the result lies between 0 and 7.
    int s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ShiftBit;
    if (modifiers & Qt::ControlModifier)
        s |= CtrlBit;
    if (modifiers & Qt::AltModifier)
        s |= AltBit;
    return s;
}

QString KeyString(int keyCode, int shift)
{
    // This accepts codes up to 255, a wider range than the name table covers.
    if (keyCode < 1 || keyCode > 255)
        return {};
    // Example: code 65 with shift 2 gives "A" followed by character 2. Shift 0 gives "A" followed
    // by character 8, which can never collide with a real shift state because the bits add up to
    // at most 7.
    return QString(QChar(keyCode)) + QChar(shift == 0 ? 8 : shift);
}

int KeyCodeOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    // Keypad keys are tried first. Only the digits and the six operator keys below get numeric-pad
    // codes; every other keypad key falls through to the main-block mapping.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 96 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        // Asterisk is 106 on the keypad but 56 (the 8 key) elsewhere, and Plus is likewise 107
        // here against 187 below.
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Comma: return 108;
        case Qt::Key_Slash: return 111;
        default: break; // the keypad's Enter, arrows, Home, ... as on the main block
        }
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 48 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 65 + (qtKey - Qt::Key_A);
    // F1 gives 112, and each later function key adds one, up to F24 at 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Cancel: return 3;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Select: return 41;
    // Key_Printer maps to the code named "Print" (42), and Key_Print maps to the code named
    // "Snapshot" (44).
    case Qt::Key_Printer: return 42;
    case Qt::Key_Execute: return 43;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    // Codes 91, 93 and 145 have no entry in the name table, so KeyName gives empty text for them.
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // Shifted digits of the US keyboard.
    case Qt::Key_ParenRight: return 48;
    case Qt::Key_Exclam: return 49;
    case Qt::Key_At: return 50;
    case Qt::Key_NumberSign: return 51;
    case Qt::Key_Dollar: return 52;
    case Qt::Key_Percent: return 53;
    case Qt::Key_AsciiCircum: return 54;
    case Qt::Key_Ampersand: return 55;
    case Qt::Key_Asterisk: return 56;
    case Qt::Key_ParenLeft: return 57;
    // Punctuation keys (plain and shifted).
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    // Any other key, including characters outside the US layout, gives 0, which callers treat as
    // "no key".
    default: return 0;
    }
}

QString KeyStringOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // An empty result means no code, so KeyString is never built from code 0.
    const int code = KeyCodeOfQtKey(qtKey, modifiers);
    if (code == 0)
        return {};
    return KeyString(code, ShiftStateOf(modifiers));
}

} // namespace sx
