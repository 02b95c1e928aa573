// The floor of an idle curses game: wakes at every 10 ms deadline and reads the keyboard once
// through curses without waiting, drawing nothing.
//
// Measured beside the game by measure_idle.py: what keeping time and looking for a key cost with
// curses in the way, set up as a game sets it up (keypad, no echo, keys one at a time, no cursor).
// Runs until a signal ends it; curses's own handlers give the terminal back.
#include <curses.h>

#include <clocale>
#include <ctime>

#include "floor_deadline.h"

int main()
{
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    curs_set(0);
    refresh();
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (;;) {
        sleepToNextDeadline(deadline);
        wgetch(stdscr);
    }
}
