// The page's recordings, the functions C++ calls (src/app/web_replay.h). The page's side of them,
// the link, the file, the buttons and the watch line, is web/quendrax_replay_pre.js, as Module.quendraxReplay.
// Linked into the page with --js-library.

mergeInto(LibraryManager.library, {
  quendrax_replay_take__deps: ['malloc'],
  quendrax_replay_take: function(length) {
    var text = Module['quendraxReplay'].take();
    if (text === null) return 0;
    // The length goes with it: a file may hold a zero byte, which the reader must see and refuse.
    var size = lengthBytesUTF8(text) + 1;
    var p = _malloc(size);
    stringToUTF8(text, p, size);
    HEAPU32[length >> 2] = size - 1;
    return p;
  },
  quendrax_replay_refused: function(why) { Module['quendraxReplay'].refused(UTF8ToString(why)); },
  quendrax_replay_keep: function(text) { Module['quendraxReplay'].keep(UTF8ToString(text)); },
  quendrax_page_watch_line: function(text) {
    Module['quendraxReplay'].watchLine(text ? UTF8ToString(text) : null);
  },
});
