// Level generation: wipe the marks, lay the mines, place the player and the other soldiers.
#pragma once

// A new field for bf.settings: wipes every mark but bodies and appends the player, then Wanderers,
// Chasers and Gunners. Draws in that order: one mine roll per cell, columns 0 to 78 outer and rows inner;
// the player's row until it finds no mine; per kind in play a count bound before each placement and
// once after the last, and a column and a row per try until the cell holds no mine.
void generateLevel();
