// The settings file where the desktop's base directories put it: $XDG_CONFIG_HOME, else ~/.config.
#include "system/settings_path.h"

#include <cstdlib>

std::string settingsPath()
{
    // A relative XDG_CONFIG_HOME is to be passed over, as the base directories say.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/quendrax/settings";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.config/quendrax/settings";
    return "";
}
