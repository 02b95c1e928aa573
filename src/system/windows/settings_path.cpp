// The settings file in the user's roaming application data, %APPDATA%\quendrax\settings.
#include "system/settings_path.h"

#include <cstdlib>

std::string settingsPath()
{
    const char* appData = std::getenv("APPDATA");
    if (appData && appData[0]) return std::string(appData) + "\\quendrax\\settings";
    return "";
}
