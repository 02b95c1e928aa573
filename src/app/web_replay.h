// Recordings in the page: the game a link or a file asks to watch, and the last game kept for the page's
// watch again, save and link. Its JavaScript side is web/quendrax_replay.js.
#pragma once

#include <cstdint>

extern "C" {
// Functions of web/quendrax_replay.js, called from C++.
// The recording text the page was opened to watch (a link's, a dropped or chosen file's), as a string
// to free, its length in bytes in length (zero bytes in it included); nullptr when there is none.
char* quendrax_replay_take(uint32_t* length);
// The recording could not be watched: the page says why (one line), and the game is played as usual.
void quendrax_replay_refused(const char* why);
// The text of the game just ended (played or watched), for the page's offer after it.
void quendrax_replay_keep(const char* text);
}

// At the start of a game in the page: a recording the page was given becomes the game's replay, or a
// refusal on the page; with none the game is played and recorded in memory.
void takePageReplay();
// At the end of a game in the page: the game's recording handed to the page.
void keepPageRecording();
