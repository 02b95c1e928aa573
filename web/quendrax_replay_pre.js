// The page's recordings: a link whose fragment holds a recording opens straight into its replay, a
// recording file dropped on the page or chosen plays too, and after a game the page offers to watch it
// again, to save it as a file and to copy its link. Run before the game starts (--pre-js); the C++ side
// takes the recording to watch at the console's opening and hands back the game's at its closing.
//
// A link: the page's address with "#replay=" and the recording's text compressed (raw deflate) and
// encoded in base64url without padding. Every way into a replay goes through a fresh load of the page:
// the recording waits in sessionStorage (a file, watch again) or in the fragment (a link).
(function() {
  var LinkPrefix = '#replay=';
  var WatchKey = 'quendrax/watch';    // a recording to watch on the next load
  var LastKey = 'quendrax/last';      // the text of the last game, played or watched
  var MostLinkBytes = 8 * 1000 * 1000;  // of a link's recording, unpacked
  // The replay's controls, each a key of the watcher's: in the bar, and on a touch screen in the pad's
  // place. Each: its text, the key's code and value, and its name, which tells it from the game's pause.
  var Controls = [['Pause', 'Space', ' ', 'Pause the replay'], ['Step', 'Period', '.', 'Step one frame'],
                  ['Slower', 'Minus', '-', 'Slower'], ['Faster', 'Equal', '+', 'Faster'],
                  ['End', 'Escape', 'Escape', 'End the replay']];

  // The page's own address without its fragment: from a file (whose origin may read "null"), at any
  // path and on any host, the link and the page loaded again are this page.
  function here() { return location.href.replace(/#.*$/, ''); }

  var replay = {
    text: null,     // the recording to watch, once unpacked
    bar: null,

    take: function() { var t = replay.text; replay.text = null; return t; },
    refused: function(why) { replay.say('This recording cannot be watched: ' + why); },
    keep: function(text) {
      try {
        sessionStorage.setItem(LastKey, text);
      } catch (e) {
        return;  // too large to keep: no offer
      }
      // Offered at once, for a page that goes on to a new game without loading again.
      replay.build();
      document.getElementById('replay-offer').hidden = false;
      replay.fit();
    },
    watchLine: function(text) {
      replay.build();
      var line = document.getElementById('replay-line');
      line.textContent = text || '';
      document.getElementById('replay-controls').hidden = text === null;
      if (document.body.classList.contains('replaying') !== (text !== null)) {
        document.body.classList.toggle('replaying', text !== null);
        window.dispatchEvent(new Event('resize'));  // the pad's place holds other buttons
      }
      replay.fit();
    },
    say: function(message) {
      replay.build();
      var m = document.getElementById('replay-message');
      m.textContent = message;
      m.hidden = false;
      replay.fit();
    },
    // The bar's height: the page lays its screen out above it.
    room: function() { return replay.bar ? replay.bar.offsetHeight : 0; },
    fit: function() {
      var room = replay.room() + 'px';
      if (document.body.style.paddingBottom === room) return;
      document.body.style.paddingBottom = room;
      window.dispatchEvent(new Event('resize'));
    },

    // The bar at the foot of the page: the message, the watch line and its buttons, the offer.
    build: function() {
      if (replay.bar) return;
      var buttons = function(kind) {
        return Controls.map(function(c) {
          return '<button type="button" class="' + kind + '" data-code="' + c[1] + '" data-key="' + c[2] +
                 '" aria-label="' + c[3] + '">' + c[0] + '</button>';
        }).join('');
      };
      var bar = document.createElement('div');
      bar.id = 'replay-bar';
      bar.innerHTML =
          '<span id="replay-message" role="alert" hidden></span>' +
          '<span id="replay-controls" hidden><span id="replay-line"></span> ' +
          '<span id="replay-buttons">' + buttons('replay-key') + '</span></span>' +
          '<span id="replay-offer" hidden>Last game: ' +
          '<button type="button" id="replay-again">Watch again</button>' +
          '<button type="button" id="replay-save">Save as file</button>' +
          '<button type="button" id="replay-copy">Copy link</button>' +
          '<input id="replay-link" readonly hidden aria-label="Link to the last game"></span>' +
          '<button type="button" id="replay-open">Open a recording</button>' +
          '<input type="file" id="replay-file" hidden aria-label="Recording to watch">';
      var pad = document.createElement('div');
      pad.id = 'replay-pad';
      pad.innerHTML = buttons('replay-key');
      document.getElementById('controls').appendChild(pad);
      document.body.appendChild(bar);
      replay.bar = bar;
      // Clicked, the buttons do not take the focus, so that Enter and Space keep going to the game;
      // reached by Tab they do, and press on Enter and Space (web/quendrax_page.js).
      bar.addEventListener('mousedown', function(e) { if (e.target.tagName === 'BUTTON') e.preventDefault(); });
      Array.prototype.forEach.call(document.querySelectorAll('button.replay-key'), function(b) {
        b.addEventListener('click', function() { window.quendrax.press(b.dataset.code, b.dataset.key); });
      });
      document.getElementById('replay-again').addEventListener('click', function() {
        var last = sessionStorage.getItem(LastKey);
        if (last !== null) replay.watch(last);
      });
      document.getElementById('replay-save').addEventListener('click', replay.save);
      document.getElementById('replay-copy').addEventListener('click', replay.copyLink);
      document.getElementById('replay-open').addEventListener('click', function() {
        document.getElementById('replay-file').click();
      });
      document.getElementById('replay-file').addEventListener('change', function(e) {
        if (e.target.files.length) replay.open(e.target.files[0]);
      });
      document.addEventListener('dragover', function(e) {
        e.preventDefault();
        document.body.classList.add('replay-drop');
      });
      document.addEventListener('dragleave', function() { document.body.classList.remove('replay-drop'); });
      document.addEventListener('drop', function(e) {
        e.preventDefault();
        document.body.classList.remove('replay-drop');
        if (e.dataTransfer.files.length) replay.open(e.dataTransfer.files[0]);
      });
      try {
        if (sessionStorage.getItem(LastKey) !== null) document.getElementById('replay-offer').hidden = false;
      } catch (e) { /* no storage: no offer */ }
      replay.fit();
    },

    // Watches a recording's text: the page loads again and opens into it.
    watch: function(text) {
      try {
        sessionStorage.setItem(WatchKey, text);
      } catch (e) {
        replay.say('The recording is too large for this page to keep.');
        return;
      }
      location.replace(here());
    },
    open: function(file) {
      // Far beyond any recording the game writes; a larger file is not read at all.
      if (file.size > MostLinkBytes) {
        replay.say('This file is too large to be a recording.');
        return;
      }
      var reader = new FileReader();
      reader.onload = function() { replay.watch(String(reader.result)); };
      reader.onerror = function() { replay.say('The file could not be read.'); };
      reader.readAsText(file);
    },
    save: function() {
      var last = sessionStorage.getItem(LastKey);
      if (last === null) return;
      var seed = /\nseed (\d+)\n/.exec(last);
      var a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([last], {type: 'text/plain'}));
      a.download = 'quendrax-' + (seed ? seed[1] : 'game') + '.quendrax';
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function() { URL.revokeObjectURL(a.href); }, 10000);
    },
    copyLink: function() {
      var last = sessionStorage.getItem(LastKey);
      if (last === null) return;
      replay.link(last).then(function(url) {
        var field = document.getElementById('replay-link');
        field.value = url;
        field.hidden = false;
        replay.fit();
        field.select();
        if (navigator.clipboard) return navigator.clipboard.writeText(url).catch(function() {});
      });
    },

    // The link of a recording's text, and the text of a link's fragment.
    link: function(text) {
      var packed = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
      return new Response(packed).arrayBuffer().then(function(buffer) {
        var bytes = new Uint8Array(buffer), binary = '';
        for (var i = 0; i < bytes.length; i += 0x8000)
          binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        var code = btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
        return here() + LinkPrefix + code;
      });
    },
    unpack: function(code) {
      if (!/^[A-Za-z0-9_-]+$/.test(code) || code.length % 4 === 1) return Promise.reject(new Error('not base64url'));
      var binary = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
      var bytes = new Uint8Array(binary.length);
      for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
      // Read with a bound: a few kilobytes of link could unpack to gigabytes.
      var reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
      var parts = [], size = 0;
      var more = function() {
        return reader.read().then(function(r) {
          if (r.done) return new Blob(parts).text();
          size += r.value.length;
          if (size > MostLinkBytes) {
            reader.cancel();
            throw new Error('too large');
          }
          parts.push(r.value);
          return more();
        });
      };
      return more();
    },
  };
  Module['quendraxReplay'] = replay;

  // What this load of the page is to watch: a link's fragment (taken off the address, so that the page
  // loaded again after the replay plays), else a recording left by the last load.
  var asked = null;
  if (location.hash.indexOf(LinkPrefix) === 0) {
    asked = location.hash.substring(LinkPrefix.length);
    history.replaceState(null, '', here());
  } else {
    try {
      replay.text = sessionStorage.getItem(WatchKey);
      sessionStorage.removeItem(WatchKey);
    } catch (e) { /* nothing left to watch */ }
  }
  // A link opened over the page itself changes only the fragment: the page loads again to open it.
  window.addEventListener('hashchange', function() {
    if (location.hash.indexOf(LinkPrefix) === 0) location.reload();
  });
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function() {
    replay.build();
    if (asked === null) return;
    addRunDependency('quendrax-replay-link');
    replay.unpack(asked).then(function(text) {
      replay.text = text;
    }, function() {
      replay.say('This link holds no recording that can be read; here is a new game.');
    }).then(function() { removeRunDependency('quendrax-replay-link'); });
  });
})();
