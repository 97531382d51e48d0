#pragma once
// The lesson window's input: the installation of the mouse and key handlers on the
// lesson window.
namespace sx {

// Puts the mouse and key handlers on the lesson window (LessonWindow()): its mouse
// events, and every key while the window previews keys (its own keys always). Called
// once at start; safe to call again.
void InstallInput();

} // namespace sx
