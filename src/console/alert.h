// A modal alert with a text, a caption, a line saying what happened and one OK button.
#pragma once

// Shows the alert over the screen as it stands and returns once it has been dismissed (Enter, Space or
// Esc; every other key, and a key still held from play, leaves it standing; a console without a player
// returns at once); what lay under it is shown again by the next refresh at the latest. `detail` stands
// under the text; an empty one is left out.
void showAlert(const char* text, const char* caption, const char* detail);
