#!/usr/bin/python3
"""Serves the browser build's site (build/web/site) as the game's own server
will: FILE.br or FILE.gz made beside a file at build time goes, with
Content-Encoding, to a client that accepts it; every answer carries an ETag
and `Cache-Control: no-cache`, so a browser (and the service worker's
install) revalidates at the cost of a 304 and takes a new build at once.

    web-serve.py [--port N] [--bind ADDRESS] [--quiet] SITE

Port 0 takes a free port; the first line printed is the address served.
"""
import argparse
import email.utils
import http.server
import os
import sys
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.json': 'application/json',
    '.png': 'image/png', '.css': 'text/css; charset=utf-8', '.svg': 'image/svg+xml', '.txt': 'text/plain; charset=utf-8',
}
# Best first: what the site holds beside a file, and the header's name for it.
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


def accepted_encodings(header):
    """The codings an Accept-Encoding header allows: {name: q}. A coding
    left out is refused unless `*` allows it; q=0 refuses."""
    accepted, star = {}, None
    for part in (header or '').split(','):
        fields = [f.strip() for f in part.split(';')]
        name = fields[0].lower()
        if not name:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.lower().startswith('q='):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if name == '*':
            star = q
        else:
            accepted[name] = q
    return {name: accepted.get(name, star if star is not None else 0.0) for name, _ in ENCODINGS}


def choose(path, header):
    """(file to send, coding or None) for `path` and the client's
    Accept-Encoding: the best accepted variant that is not older than the
    file itself (a stale one would serve an old build)."""
    allowed = accepted_encodings(header)
    mtime = os.stat(path).st_mtime_ns
    best = None
    for rank, (name, suffix) in enumerate(ENCODINGS):
        variant = path + suffix
        q = allowed[name]
        if q <= 0 or not os.path.isfile(variant) or os.stat(variant).st_mtime_ns < mtime:
            continue
        if best is None or q > best[0]:
            best = (q, variant, name)
    return (best[1], best[2]) if best else (path, None)


class SiteHandler(http.server.BaseHTTPRequestHandler):
    server_version = 'SlowmoSite/1'
    # Kept-alive connections: a phone pays its round trip once, not per file.
    protocol_version = 'HTTP/1.1'
    root = '.'
    quiet = False

    def resolve(self):
        """The file asked for inside the site, or None."""
        name = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if name.endswith('/'):
            name += 'index.html'
        if '\0' in name:
            return None
        root = os.path.realpath(self.root)
        path = os.path.realpath(os.path.join(root, name.lstrip('/')))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            return None
        return path

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        path = self.resolve()
        if path is None:
            self.send_error(404, 'Not here')
            return
        sent, coding = choose(path, self.headers.get('Accept-Encoding'))
        info = os.stat(sent)
        etag = '"%x-%x%s"' % (info.st_mtime_ns, info.st_size, '-' + coding if coding else '')
        fresh = etag in self.if_none_match()
        self.send_response(304 if fresh else 200)
        self.send_header('Content-Type', TYPES.get(os.path.splitext(path)[1], 'application/octet-stream'))
        if coding:
            self.send_header('Content-Encoding', coding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('ETag', etag)
        self.send_header('Last-Modified', email.utils.formatdate(info.st_mtime, usegmt=True))
        self.send_header('Cache-Control', 'no-cache')
        if fresh:
            self.end_headers()
            return
        self.send_header('Content-Length', str(info.st_size))
        self.end_headers()
        if body:
            try:
                with open(sent, 'rb') as f:
                    while chunk := f.read(1 << 16):
                        self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True  # the browser went away (a reload, a closed tab)

    def if_none_match(self):
        return [t.strip() for t in (self.headers.get('If-None-Match') or '').split(',')]

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description='Serves the browser build, compressed where the client accepts it.')
    parser.add_argument('--port', type=int, default=8765)
    parser.add_argument('--bind', default='127.0.0.1')
    parser.add_argument('--quiet', action='store_true', help='no line per request')
    parser.add_argument('site')
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.site, 'index.html')):
        sys.exit(f'web-serve: no site in {options.site} (build it with ./scripts/web.sh --build-only)')
    SiteHandler.root = options.site
    SiteHandler.quiet = options.quiet
    server = http.server.ThreadingHTTPServer((options.bind, options.port), SiteHandler)
    print(f'Serving on http://{options.bind}:{server.server_address[1]}/ (Ctrl+C stops)', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
