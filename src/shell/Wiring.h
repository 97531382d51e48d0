#pragma once
// The one place where the player's parts are connected at start-up. `parser`, `lessonkit`
// and the tests call it once, after the application object exists and before a lesson
// opens; nothing connects itself on its own.
namespace sx {

void WirePlayer();

} // namespace sx
