// A modal alert with a text, a caption, a line saying what happened and one OK button.
#pragma once

// Shows the alert over the screen as it stands and returns once it has been dismissed; the game's
// screen is drawn again at its next refresh. `detail` stands under the text; an empty one is left out.
void showAlert(const char* text, const char* caption, const char* detail);
