// Where the player's settings file is: the system's own place for a program's settings.
#pragma once

#include <string>

// The settings file's path, found from the environment as the system keeps settings; empty where there is
// none to be found (no home, or a system whose settings live elsewhere, as the page's).
std::string settingsPath();
