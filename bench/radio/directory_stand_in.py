#!/usr/bin/python3
"""A stand-in for the station directory on 127.0.0.1, for trying the player and for the
benchmarks. Its search path /json/stations/search answers, by MODE:
  fixture  the test fixture (its first station's address replaced by STREAM_URL)
  garbage  bytes that are no JSON;  html  an HTML page;  huge  50 MB of JSON-looking text
  stall    its head, then nothing
/json/url/<id> answers with a small JSON.
   directory_stand_in.py PORT_FILE [MODE [STREAM_URL]]
Writes the port it listens on to PORT_FILE and each request's path as a line of
PORT_FILE.log, then serves until it is ended."""
import http.server, os, sys, time

here = os.path.dirname(os.path.abspath(__file__))
mode = sys.argv[2] if len(sys.argv) > 2 else "fixture"
fixture = open(os.path.join(here, "../../tests/radio/fixtures/directory_search.json"), "rb").read()
fixture = fixture.replace(b"@STREAM@", (sys.argv[3] if len(sys.argv) > 3 else "http://127.0.0.1:9/stream").encode())
answers = {"fixture": fixture, "garbage": b"\x00\xff{[\"name\":", "html": b"<!DOCTYPE html><html><body>Wartung</body></html>",
           "huge": b"[" + b" " * (50 * 1024 * 1024) + b"]", "stall": b"[]"}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        with open(sys.argv[1] + ".log", "a") as log:
            log.write(self.path + "\n")
        search = self.path.startswith("/json/stations/search")
        if search:
            body = answers[mode]
        elif self.path.startswith("/json/url/"):
            body = b'{"ok":true,"message":"retrieved station url"}'
        else:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/html" if mode == "html" else "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if search and mode == "stall":
            time.sleep(60)
            return
        try:
            self.wfile.write(body)
        except OSError:
            pass

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
