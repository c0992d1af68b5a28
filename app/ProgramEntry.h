#pragma once

// Sets the look and feel, creates the data module and every window once, hidden, in their
// fixed order, and runs the event loop until the main window has closed.
int ProgramEntry(int argc, char** argv);
