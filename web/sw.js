// web/sw.js -- the offline worker: keeps one build's files in one cache, and the page plays
// from it when the network is gone.
//
// VERSION, FILES and DIGESTS are filled in when the site is put together. The program, data and
// script files carry their content's hash in their names, so a page and the files it names
// always belong together: a new build's worker takes its whole file list into a cache of its own
// and only then drops the old one. A file with a hash in its name is cached only once its
// content matches (SHA-256): a copy cut short or changed on the way never is. The page itself and
// the other files without a hash in their names are asked of the network first, so a new build
// is taken on the next load; without a network, this build's copy is used.
'use strict';
var VERSION = 'unassembled';
var FILES = [];
var DIGESTS = {};   // published name -> SHA-256 of its content, base64
var CACHE = 'nubirateo-' + VERSION;

function nameOf(url) {
  var path = new URL(url).pathname;
  return path.slice(path.lastIndexOf('/') + 1);
}

function base64(buffer) {
  var bytes = new Uint8Array(buffer), text = '';
  for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
  return btoa(text);
}

// Resolves with the response if it is one to keep: a success, whose content matches the hash
// its name carries; rejects otherwise.
function checked(name, response) {
  if (!response.ok) return Promise.reject(new Error(name + ': ' + response.status));
  var want = DIGESTS[name];
  if (!want) return Promise.resolve(response);
  return response.clone().arrayBuffer().then(function (bytes) {
    return crypto.subtle.digest('SHA-256', bytes);
  }).then(function (digest) {
    if (base64(digest) !== want) throw new Error(name + ': not the content its name promises');
    return response;
  });
}

// Each of `names` fetched past the browser's cache and kept once checked.
function fill(cache, names) {
  return Promise.all(names.map(function (name) {
    return fetch(new Request(name, {cache: 'reload'})).then(function (response) {
      return checked(name, response);
    }).then(function (response) { return cache.put(name, response); });
  }));
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return fill(cache, FILES);
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('nubirateo-') === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page, once its game runs, asks for whatever of this build the cache lacks (it drops the
// cache when a copy in it turns out broken).
self.addEventListener('message', function (event) {
  if (event.data !== 'refill') return;
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(FILES.map(function (name) {
      return cache.match(name).then(function (kept) { return kept ? null : name; });
    })).then(function (missing) {
      return fill(cache, missing.filter(function (name) { return name; }));
    });
  }).catch(function () {}));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // Revalidated, never taken from the browser's cache unasked: an old page there would name
    // the old build's files.
    // A page reached through a redirect is handed on as that redirect, as a navigation needs.
    event.respondWith(fetch(request.url, {cache: 'no-cache', credentials: 'same-origin'}).then(function (response) {
      return response.redirected ? Response.redirect(response.url, 302) : response;
    }).catch(function () {
      return caches.open(CACHE).then(function (cache) { return cache.match('index.html'); });
    }));
    return;
  }
  var name = nameOf(request.url);
  if (FILES.indexOf(name) >= 0 && !DIGESTS[name]) {
    // A file without a hash in its name (the watch, the manifest, the icons) is asked of the
    // network first, as the page is: a new page must not run with an old build's watch.
    event.respondWith(fetch(request.url, {cache: 'no-cache', credentials: 'same-origin'}).catch(function () {
      return caches.open(CACHE).then(function (cache) { return cache.match(name); });
    }));
    return;
  }
  // Asked past the caches (the page fetching a broken file again): the network, and the copy
  // kept if it is good.
  var fresh = request.cache === 'reload' || request.cache === 'no-cache' || request.cache === 'no-store';
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return (fresh ? Promise.resolve(null) : cache.match(request, {ignoreSearch: true})).then(function (kept) {
      if (kept) return kept;
      return fetch(request).then(function (response) {
        if (FILES.indexOf(name) >= 0) {
          event.waitUntil(checked(name, response.clone()).then(function (good) {
            return cache.put(name, good);
          }).catch(function () {}));
        }
        return response;
      });
    });
  }));
});
