// web/watch.js -- the page's error screen and its watch: runs before page.js and stays small, so a
// page script that is missing, broken or never starts still ends in a line that says so
//
// The content security policy allows no inline handlers, so this is a file of its own. It shows
// every failure the same way (one line in Japanese, one action, the canvas and the full-screen
// button gone), and its 再読み込み fetches the build's files again past every cache.
(function () {
  'use strict';
  var page = window.nubirateoPage = {
    started: false,      // set by page.js as it starts
    files: [],           // the build's hashed files, told by page.js: fetched again by reload()
    failed: false,
    fail: fail,
    reload: reload,
    dropCaches: dropCaches
  };

  function element(id) { return document.getElementById(id); }

  // `action`: 'reload' shows 再読み込み; anything else shows no button (the line says what to do).
  function fail(text, action) {
    if (page.failed) return;
    page.failed = true;
    document.title = 'ヌビラテオ';
    var canvas = element('canvas'), status = element('status'), again = element('again');
    var fullscreen = element('fullscreen'), turn = element('turn'), heading = element('name');
    if (heading) heading.hidden = false;
    if (canvas) canvas.classList.add('waiting');
    if (fullscreen) fullscreen.hidden = true;
    if (turn) turn.hidden = true;
    if (status) {
      status.textContent = text;
      status.className = 'error';
    }
    if (again) {
      again.textContent = '再読み込み';
      again.style.display = action === 'reload' ? 'inline-block' : 'none';
      again.onclick = null;
      again.addEventListener('click', reload);
      if (action === 'reload') again.focus();
    }
    if (typeof page.onFail === 'function') page.onFail();
  }

  // The worker's caches of this site: a build that failed is not used again.
  function dropCaches() {
    if (!window.caches) return Promise.resolve();
    return caches.keys().then(function (names) {
      return Promise.all(names.filter(function (name) { return name.indexOf('nubirateo-') === 0; })
        .map(function (name) { return caches.delete(name); }));
    }).catch(function () {});
  }

  // A reload that cannot meet the broken copy again: the worker's caches dropped, and every file
  // of the build fetched past the browser's cache (which the reload then finds fresh).
  function reload() {
    var again = element('again');
    if (again) again.disabled = true;
    var scripts = Array.prototype.map.call(document.scripts, function (s) { return s.src; });
    var urls = page.files.concat(scripts).filter(function (u) { return u; });
    dropCaches().then(function () {
      return Promise.all(urls.map(function (url) {
        return fetch(url, {cache: 'reload', credentials: 'same-origin'}).then(function (r) {
          return r.arrayBuffer();
        }).catch(function () {});
      }));
    }).then(function () { location.reload(); }, function () { location.reload(); });
  }

  if (location.protocol === 'file:') {
    // The browser lets a page opened as a file fetch nothing, so the program can never load.
    fail('このページはファイルとして開いても遊べません。ウェブサーバーから開いてください（例：このフォルダーで' +
         ' python3 -m http.server 8000 を実行し、ブラウザーで http://localhost:8000/ を開く）。');
    return;
  }

  // The page script that cannot be had (missing, cut short or changed: its integrity fails
  // alike; the browser's cache may hold the broken copy for good): the page says so, drops the
  // worker's copy, fetches it past every cache and runs it again; once more failing, it says
  // what to do. (page.js does the same for the scripts it adds.)
  var retrying = false;
  function cannotLoad(name) {
    fail('ファイル ' + name + ' を読み込めませんでした。再読み込みしてください。', 'reload');
  }
  window.addEventListener('error', function (e) {
    var target = e.target;
    if (!target || target.tagName !== 'SCRIPT') return;
    if (page.started && typeof page.onScriptError === 'function') {
      page.onScriptError(target);
      return;
    }
    var src = target.getAttribute('src') || '';
    var name = src.replace(/\.[0-9a-f]{12}\./, '.');
    if (target.getAttribute('data-again') !== null || !window.fetch) {
      cannotLoad(name);
      return;
    }
    retrying = true;
    var status = element('status');
    if (status) status.textContent = name + ' が正しく届かなかったため、取り直しています…';
    dropCaches().then(function () {
      return fetch(src, {cache: 'reload', credentials: 'same-origin'});
    }).then(function (response) {
      if (!response.ok) throw new Error(String(response.status));
      return response.arrayBuffer();
    }).then(function () {
      var again = document.createElement('script');
      again.src = src;
      if (target.integrity) again.integrity = target.integrity;
      again.setAttribute('data-again', '');
      again.onload = function () { if (!page.started) cannotLoad(name); };
      document.body.appendChild(again);
    }).catch(function () { cannotLoad(name); });
  }, true);

  // Every deferred script has run by now: a page.js that never started (and is not being
  // fetched again) says so here.
  document.addEventListener('DOMContentLoaded', function () {
    if (!page.started && !retrying) cannotLoad('page.js');
  });
})();
