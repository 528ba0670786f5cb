#pragma once

// The tool's start-up and run: with arguments its command line (no display needed), without them and with a
// display its own window. Makes the application object and sets the process's locale (DzLocaleSet) first.
// Gives the process's exit code.
int StruktonStart(int argc, char* argv[]);
