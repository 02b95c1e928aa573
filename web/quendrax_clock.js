// The page's clock: the millisecond count the game reads, and the frame's nap until a moment of it,
// timed against the browser's timers. Linked into the page with --js-library; the C++ side declares
// these functions in src/system/web/clock.cpp and web_page.h.

mergeInto(LibraryManager.library, {
  $QuendraxClock: {
    clockStart: null,   // page time of the first reading (clock)
    firstReading: 0,    // the count at the first reading: the page's time since its origin, or the test's

    // The count of milliseconds at page time `now`: the first reading, then whole milliseconds since,
    // less the lag (at most a millisecond) that naps keep to (settle).
    clock: function(now) {
      var clock = QuendraxClock;
      if (clock.clockStart === null) {
        clock.clockStart = now;
        // A test may set the first reading, which seeds the game, before the page loads.
        clock.firstReading = typeof window.quendraxFirstClockReading === 'number'
            ? window.quendraxFirstClockReading : Math.floor(performance.timeOrigin + now);
      }
      return (clock.firstReading + Math.floor(now - clock.clockStart - clock.lag)) >>> 0;
    },

    // The page time at which the count reaches `target`, when that is at most a second ahead of the
    // reading at `now`; null otherwise (the target is past, or the count has wrapped under it).
    timeOf: function(target, now) {
      var clock = QuendraxClock;
      var ahead = ((target >>> 0) - clock.clock(now)) >>> 0;
      if (ahead === 0 || ahead > 1000) return null;
      return clock.clockStart + clock.lag + (((target >>> 0) - clock.firstReading) >>> 0);
    },

    // A nap for `target` woken at page time `now`. Timers count whole milliseconds and fire late by a
    // fraction of one, or more now and then (and in Firefox the page's time itself steps by whole
    // milliseconds, at random edges), so a nap woken in the millisecond after its target's is counted
    // as on time: the count is let lag the page's time by what that takes, with a third of a
    // millisecond to spare for the rest of the wake, never by more than a millisecond and no more than
    // it must. Each frame then lasts ten counted milliseconds, and the count keeps to the page's time.
    settle: function(target, now) {
      var clock = QuendraxClock;
      var past = now - clock.clockStart - (((target >>> 0) - clock.firstReading) >>> 0);
      if (past >= 0 && past < 1.7) clock.lag = Math.max(0, past - 0.7);
    },

    // A timer's lateness, learned as a running mean of what timers do, not of any single one.
    learnLateness: function(late) {
      var clock = QuendraxClock;
      if (late >= 0 && late < 4) clock.timerLate += (late - clock.timerLate) * 0.1;
    },

    lag: 0,             // milliseconds the count lags the page's time by, 0 to 1 (settle)
    timerLate: 0,       // how late the browser's timers fire, in milliseconds, as learned so far
    hops: 0,            // message hops made to finish naps woken early
    hopPort: null,      // a message channel's sending end: one hop is one message through it
    hopWaiting: null,   // called when the hop in flight arrives
    napCut: null,       // ends the nap in flight that a key or the pause may cut short

    // The end of a nap: done when the count has reached target, else one more hop.
    finishNap: function(target, wake) {
      var clock = QuendraxClock;
      var now = performance.now();
      if (clock.timeOf(target, now) === null) {
        wake();
        return;
      }
      clock.settle(target, now);
      if (!clock.hopPort) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() {
          var next = clock.hopWaiting;
          clock.hopWaiting = null;
          if (next) next();
        };
        clock.hopPort = channel.port2;
      }
      ++clock.hops;
      clock.hopWaiting = function() { clock.finishNap(target, wake); };
      clock.hopPort.postMessage(0);
    },

    // The naps of quendrax_page_nap_until and quendrax_page_nap_until_key: 0 once the count has reached
    // target, 1 when a key or the pause cut a nap that may be cut short (cuttable) before it.
    nap: function(target, cuttable) {
      // Woken, the game's stack is wound back through this call again: only then is handleSleep called
      // without a decision of its own to make, which ends the rewind.
      var clock = QuendraxClock;
      if (Asyncify.state === Asyncify.State.Normal && clock.timeOf(target, performance.now()) === null) return 0;
      return Asyncify.handleSleep(function(wake) {
        var now = performance.now();
        var at = clock.timeOf(target, now);
        if (at === null) {
          wake(0);
          return;
        }
        var delay = Math.max(0, Math.ceil(at - now - clock.timerLate));
        var asked = now + delay;
        var timer = setTimeout(function() {
          var woke = performance.now();
          clock.learnLateness(woke - asked);
          clock.settle(target, woke);
          clock.finishNap(target, function() {
            clock.napCut = null;
            wake(0);
          });
        }, delay);
        if (!cuttable) return;
        clock.napCut = function() {
          clearTimeout(timer);
          clock.hopWaiting = null;
          clock.napCut = null;
          wake(1);
        };
      });
    },

    // Ends at once a nap that a key or the pause may cut short (quendrax_page_nap_until_key).
    cutNap: function() {
      var clock = QuendraxClock;
      if (clock.napCut) clock.napCut();
    }
  },

  quendrax_page_clock__deps: ['$QuendraxClock'],
  quendrax_page_clock: function() { return QuendraxClock.clock(performance.now()); },

  // Sleeps until the count reaches target, on one timer aimed at that moment by the lateness learned
  // so far, and settles the wake on time (settle). A timer that fires early finishes the wait on
  // message hops, which no timer clamp delays. Meanwhile the browser has its turn and the clock is not
  // read.
  quendrax_page_nap_until__deps: ['$QuendraxClock'],
  quendrax_page_nap_until: function(target) { return QuendraxClock.nap(target, false); },

  // As quendrax_page_nap_until, but a key given to the console or the pause ends the nap at once: 1
  // then, 0 once the count has reached target. One timer, to the game's next new screen.
  quendrax_page_nap_until_key__deps: ['$QuendraxClock'],
  quendrax_page_nap_until_key: function(target) { return QuendraxClock.nap(target, true); }
});
