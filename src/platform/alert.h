// A modal alert with a text, a caption and one OK button; returns when dismissed.
#pragma once

void showAlert(const char* text, const char* caption);
