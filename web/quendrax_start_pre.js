// The page's start, run first in the page's one script (--pre-js), which the page's head loads as a file
// so that a strict Content-Security-Policy (script-src 'self' 'wasm-unsafe-eval') lets it run, and a page
// opened from a file loads it too. web/finish_page.py puts the WebAssembly in front of this script as
// Module.quendraxWasm, deflated and in base64: a page opened from a file could not fetch it. This part
// inflates and compiles it, shows the game once the body is there, says why when the game cannot start,
// and registers the service worker.
(function() {
  // Marked before the body is shown: the line saying the script never ran stays hidden.
  document.documentElement.classList.add('started');
  var bodyReady = new Promise(function(resolve) {
    if (document.readyState !== 'loading') resolve();
    else document.addEventListener('DOMContentLoaded', function() { resolve(); });
  });
  bodyReady.then(function() {
    document.getElementById('blocked').hidden = true;
    document.getElementById('game').hidden = false;
  });

  Module['onAbort'] = function(why) {
    bodyReady.then(function() {
      document.getElementById('game').hidden = true;
      document.getElementById('failed-why').textContent = String(why);
      document.getElementById('failed').hidden = false;
    });
  };

  // The game starts once compiled and the body is there, never before (this script runs in the head).
  Module['instantiateWasm'] = function(imports, receive) {
    try {
      var text = atob(Module['quendraxWasm']), bytes = new Uint8Array(text.length);
      delete Module['quendraxWasm'];
      for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'))).arrayBuffer()
        .then(function(wasm) { return WebAssembly.instantiate(wasm, imports); })
        .then(function(result) {
          return bodyReady.then(function() { receive(result.instance, result.module); });
        })
        .catch(Module['onAbort']);
    } catch (e) {
      Module['onAbort'](e);
    }
    return {};
  };

  // Served over http or https, the page keeps itself for playing offline; opened from a file it needs
  // nothing kept, its files lying beside it.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    window.addEventListener('load', function() {
      navigator.serviceWorker.register('sw.js').catch(function() {});
    });
  }
})();
