// The page keeps no settings file: it has no file system, and reads every key by its place.
#include "system/settings_path.h"

std::string settingsPath() { return ""; }
