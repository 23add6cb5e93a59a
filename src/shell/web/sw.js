// The offline cache: the whole site is kept at the first visit, and every later request goes
// to the network first (through the browser's HTTP cache, so a host that sends no Cache-Control
// may keep an old build fresh for a while) and falls back on what was kept, so the game still
// plays with the network gone.
"use strict";

var cacheName = "orvandel-site";
var site = ["./", "index.html", "page.js", "page.css", "orvandel.js", "orvandel.wasm", "orvandel.data",
            "manifest.webmanifest", "icon-32.png", "icon-192.png", "icon-512.png"];

// What the page has just downloaded is taken from the browser's HTTP cache as it is, not fetched
// again: the first visit downloads each file once.
self.addEventListener("install", function (event) {
  var kept = site.map(function (file) { return new Request(file, { cache: "force-cache" }); });
  event.waitUntil(caches.open(cacheName).then(function (cache) { return cache.addAll(kept); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(cacheName).then(function (cache) { return cache.put(request, copy); });
    }
    return response;
  }).catch(function () {
    return caches.match(request, { ignoreSearch: true }).then(function (kept) {
      return kept || Response.error();
    });
  }));
});
