// The page's settings: what the terminal game reads from its settings file, kept in the page's local
// storage in the same lines ("look shapes"), and a small choice in the bar under the field to set them.
// Run before the game starts (--pre-js). Each game reads the lines as it begins (src/app/web_main.cpp,
// through the same reader as the settings file), so a change holds from the next game on.
(function() {
  var Key = 'quendrax/settings';

  function storage() {
    try {
      return window.localStorage;
    } catch (e) {
      return null;
    }
  }

  function text() {
    var s = storage();
    try {
      return (s && s.getItem(Key)) || '';
    } catch (e) {
      return '';
    }
  }

  // The look the lines choose: the last look line's value, as the reader takes it.
  function look(lines) {
    var found = '';
    lines.split('\n').forEach(function(line) {
      var words = line.trim().split(/[ \t]+/);
      if (words.length === 2 && words[0] === 'look') found = words[1];
    });
    return found;
  }

  function choose(value) {
    var s = storage();
    if (!s) return;
    var kept = text().split('\n').filter(function(line) {
      return line.trim() !== '' && line.trim().split(/[ \t]+/)[0] !== 'look';
    });
    kept.push('look ' + value);
    try {
      s.setItem(Key, kept.join('\n') + '\n');
    } catch (e) {
      // storage full or refused: the choice holds for this page only through the select
    }
  }

  Module['quendraxSettings'] = text;

  // The choice in the bar, once the page's body is there: this script runs from the page's head.
  function addChoice() {
  var bar = document.getElementById('bar');
  if (!bar || !storage()) return;
  var select = document.createElement('select');
  select.id = 'look';
  select.title = 'How the soldiers are told apart, from the next game on';
  select.setAttribute('aria-label', select.title);
  [['colour', 'Colours'], ['shapes', 'Shapes']].forEach(function(o) {
    var option = document.createElement('option');
    option.value = o[0];
    option.textContent = o[1];
    select.appendChild(option);
  });
  select.value = look(text()) === 'shapes' ? 'shapes' : 'colour';
  select.addEventListener('change', function() {
    choose(select.value);
    select.blur();  // the keys go back to the game
  });
  bar.insertBefore(select, document.getElementById('pause'));
  }
  if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', addChoice);
  else
    addChoice();
})();
