#pragma once

// Creates the main window, the data module and every other window once, hidden, in the
// program's fixed order, each reachable through its global. Every creation handler has run
// when this returns.
void createProgramWindows();

// Destroys them in reverse order and releases the main window's unit-level values.
void destroyProgramWindows();
