// The data packages of the site, shared by the game's page and the editor's: each is one file of
// the Data's files end to end, with a table of where each one starts and ends (orvandelBuild,
// written into the page by the site's build). Both pages fetch the same files, so a browser keeps
// one copy of them.
"use strict";

var orvandelPackages = (function () {
  var build = window.orvandelBuild;

  // The file of a build by its plain name (orvandel.wasm becomes orvandel.HASH.wasm).
  var locate = function (name) {
    return build && build.files[name] ? build.files[name] : name;
  };

  // Fetches a package; progress(bytes, total) follows the download. Resolves to its bytes. A
  // download that breaks off (a phone's line dropping, a worker replaced under it) is tried
  // again twice, after half a second and after two, before the page says it failed.
  var retryDelays = [500, 2000];
  var fetchPackage = function (name, progress) {
    var attempt = function (n) {
      return fetchOnce(name, progress).catch(function (e) {
        if (n >= retryDelays.length) throw e;
        return new Promise(function (resolve) { setTimeout(resolve, retryDelays[n]); }).then(function () {
          return attempt(n + 1);
        });
      });
    };
    return attempt(0);
  };

  var fetchOnce = function (name, progress) {
    var entry = build.packages[name];
    var total = entry.toc.remote_package_size;
    return fetch(entry.data).then(function (response) {
      if (!response.ok) throw new Error(entry.data + ": " + response.status);
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var parts = [];
      var got = 0;
      var next = function () {
        return reader.read().then(function (r) {
          if (r.done) {
            var bytes = new Uint8Array(got);
            var at = 0;
            parts.forEach(function (p) { bytes.set(p, at); at += p.length; });
            return bytes.buffer;
          }
          parts.push(r.value);
          got += r.value.length;
          if (progress) progress(got, total);
          return next();
        });
      };
      return next();
    }).then(function (buffer) {
      if (buffer.byteLength !== total) throw new Error(entry.data + ": " + buffer.byteLength + " bytes, not " + total);
      return buffer;
    });
  };

  // Writes a fetched package's files into the file system, each as a whole.
  var write = function (FS, name, buffer) {
    build.packages[name].toc.files.forEach(function (f) {
      var folder = f.filename.replace(/\/[^/]*$/, "");
      if (folder) FS.mkdirTree(folder);
      FS.writeFile(f.filename, new Uint8Array(buffer, f.start, f.end - f.start));
    });
  };

  // The files of a package, by their names in the file system.
  var files = function (name) {
    return build.packages[name].toc.files.map(function (f) { return f.filename; });
  };

  var size = function (name) { return build.packages[name].toc.remote_package_size; };

  return { build: build, locate: locate, fetch: fetchPackage, write: write, files: files, size: size };
})();
