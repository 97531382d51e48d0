#pragma once
// The player's entry: from process start to the first step of the run loop, and out
// again at the end.
namespace sx {

// Runs the player with the process arguments; returns the exit status.
int RunPlayer(int argc, char** argv);

} // namespace sx
