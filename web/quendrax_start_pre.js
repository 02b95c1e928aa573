// The page's start, run first in the page's one script (--pre-js), which the page's head loads as a file
// so that a strict Content-Security-Policy (script-src 'self' 'wasm-unsafe-eval') lets it run, and a page
// opened from a file loads it too. web/finish_page.py names the WebAssembly's two files in front of this
// script (Module.quendraxWasmFiles): deflated, to fetch over http or https, and in base64 in a script,
// for a page opened from a file, which can fetch nothing. This part inflates and compiles it, shows the
// game once the body is there, says why when the game cannot start, and registers the service worker.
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

  // The WebAssembly, deflated, as a stream of bytes.
  function packedWasm() {
    var files = Module['quendraxWasmFiles'];
    if (/^https?:$/.test(location.protocol)) {
      return fetch(files[0]).then(function(response) {
        if (!response.ok) throw new Error(files[0] + ': ' + response.status + ' ' + response.statusText);
        return response.body;
      });
    }
    return new Promise(function(resolve, reject) {
      var script = document.createElement('script');
      script.src = files[1];
      script.onload = function() {
        var text = atob(Module['quendraxWasmText']), bytes = new Uint8Array(text.length);
        delete Module['quendraxWasmText'];
        for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        resolve(new Blob([bytes]).stream());
      };
      script.onerror = function() { reject(new Error(files[1] + ' did not load')); };
      document.head.appendChild(script);
    });
  }

  // The game starts once compiled and the body is there, never before (this script runs in the head).
  Module['instantiateWasm'] = function(imports, receive) {
    packedWasm()
      .then(function(packed) { return new Response(packed.pipeThrough(new DecompressionStream('deflate'))).arrayBuffer(); })
      .then(function(wasm) { return WebAssembly.instantiate(wasm, imports); })
      .then(function(result) {
        return bodyReady.then(function() { receive(result.instance, result.module); });
      })
      .catch(Module['onAbort']);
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
