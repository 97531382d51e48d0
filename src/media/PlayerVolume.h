#pragma once
// The volume of everything the player itself plays: the level each sound or video asks
// for, times the player's volume (0 to 1, at first 1). The volume window sets the
// player's volume where the computer has no master volume to set.
class QAudioOutput;

namespace sx {

float PlayerVolume();
// Sets the player's volume (clamped to 0..1); every output given its level through
// SetOutputVolume follows at once.
void SetPlayerVolume(float level);
// Gives an output the level a lesson asks for (0..1) times the player's volume, and keeps
// it so while the output lives.
void SetOutputVolume(QAudioOutput* output, float lessonLevel);

} // namespace sx
