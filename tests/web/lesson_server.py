#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the web-lesson tests and benchmarks.

    lesson_server.py ROOT [--log FILE]

Serves the files under ROOT (names as written: the server is case-sensitive) on a free
port of 127.0.0.1 and prints "PORT <n>" once it listens. Every request path is appended
to the log file when one is given. It stops when its standard input closes.

Faults: ROOT/faults.json (read at each request) maps a file's last name component to
one of
    "404"       not found
    "reset"     half the body, then the connection is reset
    "stall"     the headers and a few bytes, then nothing more (the client must give up)
    "slow"      the body in 1 KB pieces, 20 ms apart
    "short"     a Content-Length 1000 bytes longer than the body, then the close
    "loop"      a redirect to itself, for ever
    "huge"      a Content-Length of 2 GB and 1 KB of body, then the close
    "offsite"   a redirect to another host (127.0.0.2)
"""
import http.server
import json
import mimetypes
import os
import socket
import socketserver
import struct
import sys
import threading
import time

ROOT = os.path.abspath(sys.argv[1])
LOG = None
if "--log" in sys.argv:
    LOG = sys.argv[sys.argv.index("--log") + 1]
STOP = threading.Event()
LOG_LOCK = threading.Lock()


def faults():
    try:
        with open(os.path.join(ROOT, "faults.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if LOG:
            with LOG_LOCK, open(LOG, "a", encoding="utf-8") as f:
                f.write(path + "\n")
        name = path.rsplit("/", 1)[-1]
        fault = faults().get(name, "")
        if fault == "loop":
            return self.redirect(path)
        if fault == "offsite":
            return self.redirect("http://127.0.0.2:%d%s" % (self.server.server_address[1], path))
        local = os.path.normpath(os.path.join(ROOT, path.lstrip("/")))
        if fault == "404" or not local.startswith(ROOT + os.sep) or not os.path.isfile(local):
            return self.plain(404, b"not found")
        with open(local, "rb") as f:
            body = f.read()
        length = len(body)
        if fault == "short":
            length += 1000
        if fault == "huge":
            length = 2 * 1024 * 1024 * 1024
            body = body[:1024].ljust(1024, b"x")
        self.send_response(200)
        kind = mimetypes.guess_type(local)[0] if name.lower().endswith((".htm", ".html")) else None
        self.send_header("Content-Type", kind or "application/octet-stream")
        self.send_header("Content-Length", str(length))
        if fault in ("short", "huge", "reset"):
            self.send_header("Connection", "close")
        self.end_headers()
        if fault == "reset":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
            return
        if fault == "stall":
            self.wfile.write(body[:16])
            self.wfile.flush()
            STOP.wait(120)
            self.close_connection = True
            return
        if fault == "slow":
            for i in range(0, len(body), 1024):
                self.wfile.write(body[i : i + 1024])
                self.wfile.flush()
                time.sleep(0.02)
            return
        self.wfile.write(body)
        if fault in ("short", "huge"):
            self.close_connection = True

    def redirect(self, to):
        self.send_response(302)
        self.send_header("Location", to)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def plain(self, code, text):
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        self.wfile.write(text)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        sys.stdin.read()
    except KeyboardInterrupt:
        pass
    STOP.set()
    server.shutdown()


if __name__ == "__main__":
    main()
