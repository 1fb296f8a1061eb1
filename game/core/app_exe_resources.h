// The game's compiled-in texts: its names, its registry keys and its
// default high-score table.
#pragma once

// Hands the game's string table to the platform (start-up record time).
void AppRegisterExeStrings();
