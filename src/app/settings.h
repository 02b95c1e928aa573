// The player's settings file: what the options can say, kept between games. One `name value` a line;
// the command line wins over it.
#pragma once

#include <string>
#include <vector>

#include "console/layouts.h"
#include "console/soldier_looks.h"

// What the settings file says; each member is left as it is where the file does not say it.
struct Settings {
    const KeyLayout* layout = nullptr;         // layout NAME
    SoldierLook look = SoldierLook::Unchosen;  // look NAME
};

// Reads the settings text into settings: one `name value` a line, the name and its value parted by
// spaces or tabs; blank lines and lines beginning with # say nothing; a later line for the same name
// wins. A bad line (an unknown name, no value or more than one, a value the setting does not know) is
// passed over and said in complaints as "line N: why".
void readSettings(const std::string& text, Settings& settings, std::vector<std::string>& complaints);
// Reads the settings file at path: a file that is not there says nothing; one that cannot be read is
// said in complaints, as its bad lines are.
void readSettingsFile(const std::string& path, Settings& settings, std::vector<std::string>& complaints);
