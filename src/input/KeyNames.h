#pragma once
// Keys as the lessons store them: the key string (the key code's character followed by
// the shift state's character, a shift state of 0 written as 8), the key-name table that
// an any-key answer stores, and the translation of Qt's key events into key codes.
#include <QString>
#include <QtCore/qnamespace.h>

namespace sx {

// Shift-state bits of a key string.
constexpr int ShiftBit = 1;
constexpr int CtrlBit = 2;
constexpr int AltBit = 4;

// Key codes that the handlers name.
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_MENU = 18;
constexpr int VK_ESCAPE = 27;
constexpr int VK_F7 = 118;
constexpr int VK_F10 = 121;
constexpr int VK_F11 = 122;

// The name of a key code (1 to 222); empty text for codes without a name.
QString KeyName(int keyCode);

// The key code (1 to 222) of a Qt key, 0 when the key has none. Keypad keys (the keypad
// modifier set) take the numeric-pad codes. Punctuation follows the US keyboard: a
// shifted character (for example "!" or ":") gives the code of the key that carries it.
int KeyCodeOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers);
// The shift state of Qt's modifiers: 1 Shift, 2 Ctrl, 4 Alt, added together.
int ShiftStateOf(Qt::KeyboardModifiers modifiers);
// The two-character key string of a key code and shift state.
QString KeyString(int keyCode, int shift);
// The key string of a Qt key with its modifiers (empty when the key has no code).
QString KeyStringOf(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace sx
