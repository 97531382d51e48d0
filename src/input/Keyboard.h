#pragma once
// The lesson window's key handling: it previews every key before its controls, so its
// key-down sees all keys while a lesson runs: the exit key, the tester keys, keys bound
// to on-screen objects, the any-key answer, and keys that end a pause, cut a waiting
// sound, video or media object short, or leave a loop.
#include <QString>
#include <cstdint>

namespace sx {

class LessonObject;

// KeyModule: the first visible object with keys in the foreground, interaction and
// menu-interaction segments (each in list order) whose Key1 or Key2 is the key string.
struct KeyedObject {
    QString id;         // empty when none
    int position = -1;  // -1 when none
};
KeyedObject FindKeyedObject(const QString& keyString);

// Cuts the object short when it is a pause of type 1 or 3, or a sound, video or media
// object that waits until complete (videos and media only when InterruptVideo allows).
// input: 0 key. True when it was cut short (EngineBusy is then set).
bool Interrupting_Pause(LessonObject& object, int input, int buttonType = 2,
                        const QString& buttonText = QStringLiteral("NEXT"));

// Form_KeyDown: the key code (1 to 222) is set to 0 when the key is consumed.
void Form_KeyDown(int16_t& keyCode, int16_t shift);

// The exit (step 10): the lesson ends, not completed.
void ExitByKey();

// The process of the quality-control notes editor that F7 started (0 when none).
qint64 NotesEditorProcessId();

} // namespace sx
