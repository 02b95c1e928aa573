// Soldier behaviours: the turn each computer-driven soldier takes on a world tick.
#pragma once

#include <cstddef>

void runBehaviour(size_t index);
void gunnerBehaviour(size_t index);
void chase(size_t index);
void aimAndFire(size_t index);
void randomStep(size_t index);
