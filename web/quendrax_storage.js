// The page's local storage, which holds the score file: each item's bytes in hexadecimal under
// "quendrax/" and the file's name. Linked into the page (and into the score file's test for Node.js)
// with --js-library; the C++ side declares these functions in src/system/web/score_ops.cpp.

mergeInto(LibraryManager.library, {
  $QuendraxStorage: {
    get: function() {
      try {
        return window.localStorage;
      } catch (e) {
        return null;
      }
    },

    key: function(name) { return 'quendrax/' + UTF8ToString(name); }
  },

  quendrax_page_storage_read__deps: ['$QuendraxStorage'],
  quendrax_page_storage_read: function(name, bytes, size) {
    var value;
    try {
      var storage = QuendraxStorage.get();
      if (!storage) return -2;
      value = storage.getItem(QuendraxStorage.key(name));
    } catch (e) {
      return -2;
    }
    if (value === null) return -1;
    var count = 0;
    while (count < size && /^[0-9a-f]{2}$/i.test(value.substr(2 * count, 2))) {
      HEAPU8[bytes + count] = parseInt(value.substr(2 * count, 2), 16);
      ++count;
    }
    return count;
  },

  quendrax_page_storage_write__deps: ['$QuendraxStorage'],
  quendrax_page_storage_write: function(name, bytes, size) {
    var value = '';
    for (var i = 0; i < size; ++i) value += (0x100 + HEAPU8[bytes + i]).toString(16).substr(1);
    try {
      var storage = QuendraxStorage.get();
      if (!storage) return -2;
      storage.setItem(QuendraxStorage.key(name), value);
    } catch (e) {
      var full = e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED' || e.code === 22);
      return full ? -1 : -2;
    }
    return 0;
  }
});
