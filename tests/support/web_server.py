#!/usr/bin/env python3
"""The web server the fetch tests talk to, on 127.0.0.1 only.

    web_server.py CERTIFICATE KEY

Serves the same pages over http and over https (with the certificate and
key given), each on a port of the system's choosing, and prints
"HTTP_PORT HTTPS_PORT" as its first line. It ends when its standard input
closes, so a test that dies leaves no server behind.
"""
import gzip
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse

import brotli  # Debian: python3-brotli

PAGE = b"<table><tr><td>caf\xc3\xa9</td><td>42</td></tr></table>\n" * 40
LATIN1_PAGE = b"<table><tr><td>caf\xe9</td></tr></table>\n"
BIG = 300_000
# Sixteen megabytes of zeros that travel as some sixteen kilobytes of gzip.
BOMB = gzip.compress(b"\0" * (16 << 20), 9)

ports = {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", headers=(), content_type="text/html"):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, status, location):
        self.send(status, b"moved", [("Location", location)])

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        for prefix, route in PREFIXES:
            if path.startswith(prefix):
                return route(self, path[len(prefix):])
        route = ROUTES.get(path)
        if route is None:
            return self.send(404, b"<p>no such page</p>")
        route(self)

    # ---- pages ----
    def page(self):
        self.send(200, PAGE)

    def latin1(self):
        self.send(200, LATIN1_PAGE, content_type='text/html; charset="ISO-8859-1"')

    def gzipped(self):
        self.send(200, gzip.compress(PAGE), [("Content-Encoding", "gzip")])

    def brotli(self):
        self.send(200, brotli.compress(PAGE), [("Content-Encoding", "br")])

    def agent(self):
        self.send(200, self.headers.get("User-Agent", "").encode(), content_type="text/plain")

    def typed(self, media_type):
        self.send(200, PAGE, content_type=urllib.parse.unquote(media_type))

    def rows(self, count):
        """A table of COUNT rows in Latin-1 whose meta says otherwise: only the
        server's charset reads it right. Large counts make a page that is
        read mapped rather than whole."""
        body = b'<meta charset="koi8-r"><table>' + b"".join(
            b"<tr><td>caf\xe9 %d</td></tr>\n" % n for n in range(int(count))) + b"</table>"
        self.send(200, body, content_type="text/html; charset=iso-8859-1")

    def status(self, code):
        self.send(int(code), b"<p>status page</p>")

    # ---- redirects ----
    def chain(self, rest):
        # /chain/5 to /chain/0, each hop with another redirect status.
        left = int(rest)
        if left == 0:
            return self.page()
        self.redirect([301, 302, 303, 307, 308][left % 5], str(left - 1))

    def loop(self):
        self.redirect(302, "/loop")

    def to_http(self):
        self.redirect(302, "http://127.0.0.1:%d/page.htm" % ports["http"])

    def to_ftp(self):
        self.redirect(301, "ftp://127.0.0.1/page.htm")

    def to_missing(self):
        self.redirect(302, "/status/404")

    def no_location(self):
        self.send(302, b"moved, but not saying where")

    # ---- bodies that take long or grow large ----
    def slow(self):
        """A trickle: a hundred bytes every 20 ms, for ten seconds at most."""
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(50_000))
        self.end_headers()
        try:
            for _ in range(500):
                self.wfile.write(b"<td>x</td>" * 10)
                self.wfile.flush()
                time.sleep(0.02)
        except OSError:
            pass

    def big(self):
        self.send(200, b"x" * BIG)

    def big_chunked(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        chunk = b"y" * 16384
        try:
            for _ in range(BIG // len(chunk) + 1):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            self.wfile.write(b"0\r\n\r\n")
        except OSError:
            pass

    def bomb(self):
        self.send(200, BOMB, [("Content-Encoding", "gzip")])


ROUTES = {
    "/page.htm": Handler.page,
    "/latin1.htm": Handler.latin1,
    "/gzip.htm": Handler.gzipped,
    "/br.htm": Handler.brotli,
    "/agent": Handler.agent,
    "/loop": Handler.loop,
    "/to-http": Handler.to_http,
    "/to-ftp": Handler.to_ftp,
    "/to-missing": Handler.to_missing,
    "/no-location": Handler.no_location,
    "/slow": Handler.slow,
    "/big": Handler.big,
    "/big-chunked": Handler.big_chunked,
    "/bomb": Handler.bomb,
}
PREFIXES = [
    ("/chain/", Handler.chain),
    ("/type/", Handler.typed),
    ("/status/", Handler.status),
    ("/rows/", Handler.rows),
]


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that hangs up, or refuses the certificate, is part of the tests


def main():
    certificate, key = sys.argv[1:3]
    plain = Server(("127.0.0.1", 0), Handler)
    secure = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    ports["http"] = plain.server_address[1]
    ports["https"] = secure.server_address[1]
    for server in (plain, secure):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(ports["http"], ports["https"], flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
