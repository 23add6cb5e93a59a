// The offline cache of one build of the site. The build's files are named by their content, so
// each is kept for ever once it is here, and two builds never mix: a page is the index.html of
// one build and the files it names. The entry points (the page, the manifest, the icons) are
// asked for past the browser's cache (revalidated), so whatever Cache-Control a host sends, a
// new build on the host is the page of the next load online; with the network gone the page of
// this worker's build is played. A new build brings a new sw.js (it names the build), which the
// browser finds when it checks the worker (the page asks it to, past every cache).
"use strict";

var build = "{{build}}";
var cacheName = "orvandel-" + build;
var buildFiles = [{{build-files}}];
var entryFiles = ["index.html", "manifest.webmanifest", "icon-32.png", "icon-192.png", "icon-512.png"];
var named = /\.[0-9a-f]{12}\.[a-z]+$/;   // a file of a build: NAME.HASH.EXT

// The build's files from any earlier build's cache or from the browser's HTTP cache as they are
// (the page has just downloaded them), else from the network: nothing is downloaded twice. The
// entry points are revalidated, and the page must be this build's, or the worker is not
// installed (the host changed in between: the next check finds the newer worker).
self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    var keepFile = function (file) {
      return caches.match(file).then(function (kept) {
        if (kept) return cache.put(file, kept);
        return fetch(new Request(file, { cache: "force-cache" })).then(function (response) {
          if (!response.ok) throw new Error(file + ": " + response.status);
          return cache.put(file, response);
        });
      });
    };
    var keepEntry = function (file) {
      return fetch(new Request(file, { cache: "no-cache" })).then(function (response) {
        if (!response.ok) {
          if (file === "index.html") throw new Error(file + ": " + response.status);
          return undefined;   // an icon the site does not have
        }
        if (file !== "index.html") return cache.put(file, response);
        return response.clone().text().then(function (text) {
          if (text.indexOf('data-build="' + build + '"') < 0) throw new Error("index.html is of another build");
          return cache.put(file, response);
        });
      });
    };
    return Promise.all(buildFiles.map(keepFile).concat(entryFiles.map(keepEntry)));
  }).then(function () { return self.skipWaiting(); }));
});

// Caches of older builds go, but the one before this: a page of it still open may yet ask for a
// file it has not loaded.
self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    var older = names.filter(function (name) { return name.indexOf("orvandel-") === 0 && name !== cacheName; });
    return Promise.all(older.slice(0, -1).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  if (named.test(url.pathname)) {
    // A cache that cannot be read just now (Firefox, while this worker's install fills it) is
    // no answer: the network is asked, and asked once more when its first answer breaks off.
    var fromNetwork = function () {
      return fetch(request).catch(function () { return fetch(request.url, { credentials: "same-origin" }); });
    };
    event.respondWith(caches.match(request, { ignoreSearch: true }).catch(function () { return undefined; })
      .then(function (kept) {
        return kept || fromNetwork().then(function (response) {
          if (response.ok) {
            var copy = response.clone();
            caches.open(cacheName).then(function (cache) { return cache.put(request, copy); });
          }
          return response;
        });
      }));
    return;
  }
  var revalidate = function () {
    return request.mode === "navigate" ? fetch(request.url, { cache: "no-cache", credentials: "same-origin" })
                                       : fetch(new Request(request, { cache: "no-cache" }));
  };
  // Asked twice before the kept copy is taken: a first fetch may break off while a reload
  // supersedes the load that made it.
  var fresh = revalidate().catch(revalidate);
  event.respondWith(fresh.catch(function () {
    return caches.open(cacheName).then(function (cache) {
      return cache.match(request.mode === "navigate" ? "index.html" : request, { ignoreSearch: true });
    }).then(function (kept) { return kept || Response.error(); });
  }));
});
