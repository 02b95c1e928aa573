// The hall of fame in the page, when a hall serves the page (or a host names one beside it, in
// hall.json): after a game played here, "Send to the hall of fame" under a name the page remembers; the
// hall's view, today's field and all time, each game to watch in the page or to link to; today's field
// to play. Without a hall the page plays as ever, and a hall seen before that does not answer now is
// said to be out of reach. Run before the game starts (--pre-js), after the recordings' part
// (web/quendrax_replay_pre.js), whose bar it adds to and through which it watches and plays. Names
// come from other players: they are only ever set as text, never read as markup.
(function() {
  var ConfigFile = 'hall.json';        // beside the page: {"hall": "https://hall.example.org/"}
  var NameKey = 'quendrax/hall-name';  // local storage: the name the last game was sent under
  var SeenKey = 'quendrax/hall-seen';  // local storage: the address of a hall that has answered here
  var LinkPrefix = '#hall=';           // a link to a game in the hall: the page's address and the game's id
  var PageSize = 20;                   // games a table shows at a time
  var OutOfReach = 'The hall of fame is out of reach; the page plays on its own.';
  var replay = Module['quendraxReplay'];

  var hall = {
    state: 'looking',  // 'looking', 'here', 'away' (seen or named, and not answering) or 'none'
    address: null,     // the hall's folder, as an absolute address ending in '/'
    daily: null,       // today's field as the hall last gave it: {date, seed}
    last: null,        // the text of the last game played here, until it is sent
    table: 'daily',    // the view's table: 'daily' (today's field) or 'any' (all time)
    next: null,        // the table's next page (the API's 'after'), null on its last
    asking: 0,         // the table's request in flight: an answer to an earlier one is dropped
    field: null,       // the field played now, {seed, name}, when the page was asked for one
  };

  function element(id) { return document.getElementById(id); }
  function stored(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }
  function store(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (e) { /* not kept: asked again next time */ }
  }

  // The hall's answer to a request on a path of its own: JSON (or the text, asked for), or an Error
  // holding one line to show: out of reach when no answer came, else the hall's own refusal.
  function ask(path, options, text) {
    return fetch(new URL(path, hall.address).href, options).then(function(response) {
      if (response.ok) return text ? response.text() : response.json();
      return response.json().catch(function() { return {}; }).then(function(answer) {
        throw new Error(typeof answer.error === 'string' ? answer.error : 'the hall answered ' + response.status);
      });
    }, function() {
      throw new Error(OutOfReach);
    });
  }

  // Where the hall is, and whether it answers: the address hall.json names, else the page's own folder
  // (a hall serves the page at its root and its API beside it). A page opened from a file has none.
  function lookUp() {
    if (!/^https?:$/.test(location.protocol)) return Promise.resolve('none');
    return fetch(ConfigFile, {cache: 'no-cache'}).then(function(response) {
      return response.ok ? response.json() : null;
    }).catch(function() { return null; }).then(function(config) {
      var named = !!config && typeof config.hall === 'string';
      var address = new URL(named ? config.hall : './', location.href).href;
      hall.address = /\/$/.test(address) ? address : address + '/';
      return ask('api/daily', {cache: 'no-store'}).then(function(daily) {
        if (typeof daily.date !== 'string' || daily.seed !== daily.seed >>> 0) throw new Error('no hall');
        hall.daily = daily;
        store(SeenKey, hall.address);
        return 'here';
      }).catch(function() {
        return named || stored(SeenKey) !== null ? 'away' : 'none';
      });
    });
  }

  function link(id) { return replay.here() + LinkPrefix + id; }

  // The hall's parts of the bar at the foot of the page, and its view, hidden until asked for. (The
  // runtime runs the parts' preRun steps last pushed first: the bar is built here if not yet.)
  function build() {
    replay.build();
    var bar = document.createElement('span');
    bar.id = 'hall-bar';
    bar.innerHTML =
        '<span id="hall-status" role="status"></span>' +
        '<button type="button" id="hall-open" hidden>Hall of fame</button>' +
        '<span id="hall-offer" hidden><label for="hall-name">Name</label> ' +
        '<input id="hall-name" class="own-keys" autocomplete="nickname" spellcheck="false"> ' +
        '<button type="button" id="hall-send">Send to the hall of fame</button></span>' +
        '<span id="hall-sent" role="status" hidden></span>';
    replay.bar.appendChild(bar);
    var view = document.createElement('div');
    view.id = 'hall';
    view.className = 'own-keys';
    view.tabIndex = -1;
    view.hidden = true;
    view.setAttribute('role', 'dialog');
    view.setAttribute('aria-modal', 'true');
    view.setAttribute('aria-labelledby', 'hall-caption');
    view.innerHTML =
        '<div class="box"><h2 id="hall-caption">Hall of fame</h2>' +
        '<p class="tabs"><button type="button" id="hall-daily">Today\'s field</button>' +
        '<button type="button" id="hall-any">All time</button></p>' +
        '<p id="hall-line" role="status"></p>' +
        '<div class="rows"><table><thead><tr><th>#</th><th>Name</th><th>Score</th><th>Level</th><th>Date</th>' +
        '<th>Game</th></tr></thead><tbody id="hall-rows"></tbody></table></div>' +
        '<p class="actions"><button type="button" id="hall-more" hidden>More</button>' +
        '<button type="button" id="hall-play">Play today\'s field</button>' +
        '<button type="button" id="hall-close">Close</button></p></div>';
    document.body.appendChild(view);

    element('hall-name').value = stored(NameKey) || '';
    element('hall-open').addEventListener('click', open);
    element('hall-send').addEventListener('click', send);
    element('hall-name').addEventListener('keydown', function(e) {
      if (e.key === 'Enter') send();
    });
    element('hall-daily').addEventListener('click', function() { show('daily'); });
    element('hall-any').addEventListener('click', function() { show('any'); });
    element('hall-more').addEventListener('click', function() { list(true); });
    element('hall-play').addEventListener('click', function() {
      if (hall.daily) replay.play(hall.daily.seed, 'today\'s field, ' + hall.daily.date);
    });
    element('hall-close').addEventListener('click', close);
    // The view keeps the keys and the focus while open: Esc closes it, Tab goes round its buttons.
    view.addEventListener('keydown', function(e) {
      if (e.key === 'Escape') {
        e.preventDefault();
        close();
      } else if (e.key === 'Tab') {
        var all = Array.prototype.filter.call(view.querySelectorAll('button, a'), function(c) {
          return c.getClientRects().length > 0;
        });
        var at = all.indexOf(document.activeElement);
        if (e.shiftKey && at <= 0 || !e.shiftKey && at === all.length - 1) {
          e.preventDefault();
          all[e.shiftKey ? all.length - 1 : 0].focus();
        }
      }
    });
  }

  // What the bar shows, from the hall's state and the last game played.
  function update() {
    element('hall-open').hidden = hall.state !== 'here';
    element('hall-offer').hidden = hall.state !== 'here' || hall.last === null;
    var status = element('hall-status');
    if (hall.state === 'away') status.textContent = OutOfReach;
    else if (hall.field) status.textContent = 'Playing ' + hall.field.name + '.';
    else status.textContent = '';
    replay.fit();
  }

  function say(id, text) {
    var line = element(id);
    line.textContent = text;
    line.hidden = text === '';
    replay.fit();
  }

  function send() {
    var name = element('hall-name').value;
    if (hall.last === null) return;
    store(NameKey, name);
    element('hall-send').disabled = true;
    say('hall-sent', 'Sending\u2026');
    ask('api/games?name=' + encodeURIComponent(name),
        {method: 'POST', body: hall.last, headers: {'Content-Type': 'text/plain'}}).then(function(game) {
      hall.last = null;
      update();
      var field = game.field_rank ? ', ' + game.field_rank + ' in the field of ' + game.field : '';
      say('hall-sent', 'In the hall of fame: ' + game.rank + ' of all time' + field + '. ');
      var a = document.createElement('a');
      a.id = 'hall-game-link';
      a.href = link(game.id);
      a.textContent = 'Link to the game';
      element('hall-sent').appendChild(a);
    }, function(e) {
      say('hall-sent', 'Not sent: ' + e.message);
    }).then(function() {
      element('hall-send').disabled = false;
    });
  }

  // The view: today's field as the hall has it now, then the table asked for.
  function open() {
    if (window.quendrax) window.quendrax.pause();
    element('hall').hidden = false;
    show(hall.table);
  }

  function close() {
    element('hall').hidden = true;
    element('screen').focus();
  }

  function show(table) {
    hall.table = table;
    element('hall-daily').setAttribute('aria-pressed', table === 'daily' ? 'true' : 'false');
    element('hall-any').setAttribute('aria-pressed', table === 'any' ? 'true' : 'false');
    element('hall-' + table).focus();
    ask('api/daily', {cache: 'no-store'}).then(function(daily) {
      hall.daily = daily;
      list(false);
    }, function(e) {
      element('hall-rows').textContent = '';
      say('hall-line', e.message);
    });
  }

  function list(more) {
    var query = (hall.table === 'daily' ? 'field=daily&date=' + hall.daily.date : 'field=any') + '&limit=' + PageSize;
    if (more) query += '&after=' + hall.next;
    var asking = ++hall.asking;
    say('hall-line', 'Asking the hall\u2026');
    ask('api/games?' + query, {cache: 'no-store'}).then(function(answer) {
      if (asking !== hall.asking) return;
      var rows = element('hall-rows');
      if (!more) rows.textContent = '';
      answer.games.forEach(function(game) { rows.appendChild(row(game, rows.rows.length + 1)); });
      hall.next = answer.next;
      element('hall-more').hidden = answer.next === null;
      element('hall-play').hidden = hall.table !== 'daily';
      var caption = hall.table === 'daily' ? 'Today\'s field, ' + hall.daily.date : 'All time';
      say('hall-line', caption + (rows.rows.length ? '' : ': no game yet.'));
    }, function(e) {
      if (asking === hall.asking) say('hall-line', e.message);
    });
  }

  function row(game, place) {
    var tr = document.createElement('tr');
    var level = game.outcome === 'completed' ? 'won' : game.level;
    [place, game.name, game.score, level, game.date].forEach(function(value) {
      var td = document.createElement('td');
      td.textContent = String(value);
      tr.appendChild(td);
    });
    var td = document.createElement('td');
    var watch = document.createElement('button');
    watch.type = 'button';
    watch.className = 'hall-watch';
    watch.textContent = 'Watch';
    watch.setAttribute('aria-label', 'Watch the game of ' + game.name);
    watch.addEventListener('click', function() {
      say('hall-line', 'Fetching the game\u2026');
      ask('api/games/' + game.id + '/recording', {}, true).then(replay.watch, function(e) {
        say('hall-line', e.message);
      });
    });
    var a = document.createElement('a');
    a.className = 'hall-link';
    a.href = link(game.id);
    a.textContent = 'Link';
    a.setAttribute('aria-label', 'Link to the game of ' + game.name);
    td.appendChild(watch);
    td.appendChild(a);
    tr.appendChild(td);
    return tr;
  }

  // A link to a game in the hall opens into its replay: taken off the address, so that the page loaded
  // again after the replay plays.
  var asked = null;
  if (location.hash.indexOf(LinkPrefix) === 0) {
    asked = location.hash.substring(LinkPrefix.length);
    history.replaceState(null, '', replay.here());
  }
  window.addEventListener('hashchange', function() {
    if (location.hash.indexOf(LinkPrefix) === 0) location.reload();
  });
  // Looked for at once, beside the WebAssembly's download.
  var looked = lookUp();
  replay.afterGame = function(text) {
    hall.last = text;
    hall.field = null;
    say('hall-sent', '');
    if (hall.state !== 'looking') update();
  };
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function() {
    hall.field = replay.field;
    build();
    looked.then(function(state) {
      hall.state = state;
      update();
    });
    if (asked === null) return;
    addRunDependency('quendrax-hall-link');
    looked.then(function(state) {
      if (!/^[1-9][0-9]{0,17}$/.test(asked)) throw new Error('This link names no game of the hall.');
      if (state !== 'here') throw new Error(OutOfReach);
      return ask('api/games/' + asked + '/recording', {}, true);
    }).then(function(text) {
      replay.text = text;
    }, function(e) {
      replay.say(e.message + ' Here is a new game.');
    }).then(function() { removeRunDependency('quendrax-hall-link'); });
  });
})();
