// Placeholder alert until the drawn alert lands.
#include "platform/alert.h"

void showAlert(const char*, const char*) {}
