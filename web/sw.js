// web/sw.js -- the offline worker: keeps one build's files in one cache, and the page plays
// from it when the network is gone.
//
// VERSION and FILES are filled in when the site is put together. The program, data and script
// files carry their content's hash in their names, so a page and the files it names always
// belong together: a new build's worker takes its whole file list into a cache of its own and
// only then drops the old one. The page itself is asked of the network first, so a new build
// is taken on the next load; without a network, this build's copy is used.
'use strict';
var VERSION = 'unassembled';
var FILES = [];
var CACHE = 'nubirateo-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Past the browser's own cache: the page's copy must be this build's.
    return cache.addAll(FILES.map(function (name) { return new Request(name, {cache: 'reload'}); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('nubirateo-') === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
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
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, {ignoreSearch: true}).then(function (kept) { return kept || fetch(request); });
  }));
});
