#pragma once
// What the lesson window does with its buttons: the events of the main buttons' and the
// image buttons' controls (the press in steps), pressing a button by its ID (the
// mouse-over animation), the click handler a key runs for a keyed button, and the
// button sounds.
//
// Every handler catches its own errors and logs them under its event's name.
#include <QString>
#include <cstdint>

namespace sx {

class LessonObject;
class HostedControl;
struct ControlEvent;

// PressButton: the main button with this ID (as text) shows its mouse-over animation
// and becomes the highlighted button.
void PressButton(const QString& id);
// The click handler of a main or image button, as when a key bound to it is pressed.
// A main button's control gets SpecialOp 1 (a press look) and the press runs.
void ButtonClick(LessonObject& button);
// Plays a WAV or MP3 file of the lesson as the button sound; every playing sound is
// stopped first. Failures are logged and never thrown.
void PlayButtonSound(const QString& fileName);
void StopButtonSound();

// ---- the control events (the element's Tag names the object) ----
void MainButton_KeyDown(HostedControl& control, int key, int shift);
void MainButton_MouseMove(HostedControl& control, int button, int shift, double x, double y);
void MainButton_MouseDown(HostedControl& control, int button, int shift, double x, double y);
void MainButton_MouseUp(HostedControl& control, int button, int shift, double x, double y);
void FXImage_MouseDown(HostedControl& control, int button, int shift, double x, double y);
void FXImage_MouseUp(HostedControl& control, int button, int shift, double x, double y);
void FXImage_Click(HostedControl& control);
// Routes an event of a button's control to the handlers above; the button classes
// connect their control elements to it when they load them.
void RouteButtonEvent(HostedControl& control, const ControlEvent& event);

// The button sound now playing, as the lesson window remembers it.
struct ButtonSoundState {
    bool wavePlaying = false;   // through the wave button sound
    bool mp3Playing = false;    // through the MP3 button sound
    QString path;               // the file playing (full path)
};
const ButtonSoundState& ButtonSound();

// A press in progress, shared by the buttons' events here and the lesson window's mouse
// and key handling (reset with the engine's state).
struct ButtonPressRecord {
    bool ClickInProgress = false;     // a click on a lesson object is being handled
    QString PressedButtonID;          // ID of the main button highlighted by mouse-over; empty: none
    int16_t HoveredButtonIndex = -1;  // MainButton element shown down by a press; -1: none
    bool SuppressClickSound = false;  // the next button release plays no click sound (once)
};
ButtonPressRecord& ButtonPresses();
void ResetButtonPresses();


// ---- record helpers shared by the two button kinds ----
// The key string of Return without shift (codes 13 and 8), the default key of a "NEXT"
// navigation button without keys.
QString ReturnKeyString();
// A key's value, preferring an occurrence at the start of a line (so "Value=" is not
// found inside "ButtonResponseValue="); otherwise as ReadKey.
QString ReadButtonKey(const QString& body, const QString& key);

} // namespace sx
