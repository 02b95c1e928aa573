// Soldier behaviours: the turn each computer-driven soldier takes on a world tick.
#pragma once

#include <cstddef>

// Soldier `index`'s turn: a Wanderer, Chaser or Gunner draws once and acts on 1 in 2 (a random step, the
// chase, the gunner's choice); the player's own turn draws nothing and does nothing.
void runBehaviour(size_t index);
// A Chaser's action: draws once, a random step on 1 in 2; else sweeps toward the first soldier, one draw
// per test that could step (left, right, up, down), until a sweep attempts a step or it stands on its
// target's cell.
void chase(size_t index);
// A Gunner lined up with the first soldier in a row, column or diagonal fires a bullet from the next
// cell toward it; otherwise nothing. Draws nothing.
void aimAndFire(size_t index);
