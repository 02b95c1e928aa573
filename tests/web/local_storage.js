// A page's local storage under Node.js, for the score file's checker (tests/web/scorefile_check.cpp):
// the items in a Map, and switches that make the storage full or out of reach, as a browser's can be.
// Linked with --pre-js, so that web/quendrax_page.js finds it as the page's window.localStorage.
var quendraxTestStorage = {items: new Map(), full: false, unreachable: false};
var window = {
  get localStorage() {
    var storage = quendraxTestStorage;
    if (storage.unreachable) throw new DOMException('denied', 'SecurityError');
    return {
      getItem: function(key) { return storage.items.has(key) ? storage.items.get(key) : null; },
      setItem: function(key, value) {
        if (storage.full) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        storage.items.set(key, String(value));
      }
    };
  }
};
