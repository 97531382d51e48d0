#pragma once
// The display environment: lessons want more than 256 colours. On a display of 8 bits per
// pixel or fewer the player switches, once at start-up, to a mode with more colours at
// the same or a larger size, remembers the mode it found, and switches back on every way
// out. The work is done over the mode table of the platform's display-mode service
// (platform/DisplayModes.h); on Linux that table holds the current mode only, so nothing
// is switched.
namespace sx {

// Start-up (before any other window shows): the check of the colour depth, for a screen
// of that size in pixels.
void EnsureColourDepth(int width, int height);
// Switches to mode `number` of the table (counting from 0); with `remember`, the colour
// count becomes 2 to the power of the mode's bits per pixel and the backdrop is fitted to
// the screen again. A restart answer asks whether to restart now; another failure is
// shown with its answer code and the display goes back, once, to the starting mode.
// Answers the platform's answer.
int SetDisplayMode(int number, bool remember);
// Back to the mode found at start-up, when the start-up switched away from it. Runs once.
void RestoreDisplayMode();
// The number (counting from 1) of the mode found at start-up; 0 when none was recorded.
int StartingDisplayMode();
// A fresh start (tests).
void ResetDisplayEnvironment();

} // namespace sx
