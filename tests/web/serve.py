"""A static server for the browser test: one folder on 127.0.0.1, a free port.

    serve.py FOLDER [--gzip | --precompressed]

Prints "port N" once it listens. --gzip sends every body gzip-compressed to a client that
accepts it, as a static host that compresses would; --precompressed sends NAME.br or NAME.gz
from beside NAME instead, as a host set up as the README says does. Bodies are sent with an
ETag and revalidated (304) as a static host does, and with the Cache-Control the README asks
for: immutable for the files named by their content, no-cache for the entry points. GET /__stats answers with the bytes of the
bodies sent so far, for the download figures, and the sizes sent of each path (?reset also
starts the count again).
"""

import gzip
import html
import http.server
import json
import os
import re
import sys
import threading
import urllib.parse

sent = {"bytes": 0, "files": 0, "paths": {}}   # "paths": bytes sent per path
FRAME_PAGE = """<!doctype html><body style="margin:0;background:#222"><iframe id="game" sandbox="SANDBOX" allow="fullscreen 'none'"
src="index.html" style="position:absolute;left:40px;top:30px;width:960px;height:780px;border:0"></iframe></body>"""
lock = threading.Lock()


class Handler(http.server.SimpleHTTPRequestHandler):
    compress = False
    precompressed = False

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        if self.path in ("/__stats", "/__stats?reset"):
            with lock:
                body = json.dumps(sent).encode()
                if self.path.endswith("?reset"):
                    sent.update(bytes=0, files=0, paths={})
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if self.path.startswith("/__frame.html"):
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
            sandbox = html.escape(query.get("sandbox", [""])[0])
            body = FRAME_PAGE.replace("SANDBOX", sandbox).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404)
            return
        stat = os.stat(path)
        tag = '"%x-%x"' % (stat.st_size, stat.st_mtime_ns)
        accepted = [e.strip().split(";")[0] for e in self.headers.get("Accept-Encoding", "").split(",")]
        encoding = None
        if self.precompressed:
            for name, suffix in (("br", ".br"), ("gzip", ".gz")):
                if name in accepted and os.path.isfile(path + suffix):
                    encoding, tag = name, tag[:-1] + suffix + '"'
                    break
        elif self.compress and "gzip" in accepted:
            encoding = "gzip"
        if self.headers.get("If-None-Match") == tag:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.end_headers()
            return
        source = path + (".br" if encoding == "br" else ".gz") if self.precompressed and encoding else path
        with open(source, "rb") as fh:
            body = fh.read()
        if encoding == "gzip" and not self.precompressed:
            body = gzip.compress(body, 6)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if encoding:
            self.send_header("Content-Encoding", encoding)
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        # as the README asks of a host: a file named by its content is kept for ever, the entry
        # points are asked for again each time
        named = re.search(r"\.[0-9a-f]{12}\.[a-z]+$", path)
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if named else "no-cache")
        self.send_header("ETag", tag)
        self.end_headers()
        self.wfile.write(body)
        with lock:
            sent["bytes"] += len(body)
            sent["files"] += 1
            sent["paths"].setdefault(self.path, []).append(len(body))


def main():
    if len(sys.argv) < 2:
        raise SystemExit("usage: serve.py FOLDER [--gzip | --precompressed]")
    folder = os.path.abspath(sys.argv[1])
    Handler.compress = "--gzip" in sys.argv[2:]
    Handler.precompressed = "--precompressed" in sys.argv[2:]
    Handler.extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                                  **{".wasm": "application/wasm", ".js": "text/javascript",
                                     ".webmanifest": "application/manifest+json"})

    def handler(*args, **kwargs):
        return Handler(*args, directory=folder, **kwargs)

    class Server(http.server.ThreadingHTTPServer):
        def handle_error(self, request, client_address):
            # a browser closed while a body was on its way: nothing to report
            if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
                super().handle_error(request, client_address)

    server = Server(("127.0.0.1", 0), handler)
    print("port %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
