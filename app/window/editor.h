#pragma once

// Starts the editor: the application, the main window, the channel database,
// then the window on the screen and the event loop. Returns the exit status;
// without a display it says so on stderr and returns 1.
int runEditor(int argc, char **argv);
