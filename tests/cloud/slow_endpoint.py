#!/usr/bin/env python3
"""A slow upload endpoint: plain HTTP on 127.0.0.1, as a far or busy endpoint takes an upload.

    slow_endpoint.py <folder> [bytes_per_second [post_bytes_per_second]]

Listens on a free port with a small receive buffer and prints its port once it accepts
connections. A request's body is read a little at a time, at about bytes_per_second (20000 by
default; a POST, as a recording's side files come, at post_bytes_per_second, by default the
same); <folder>/taken holds the body bytes read so far of the request being read, and
<folder>/requests.log gets lines per request: "start <method>" when its body begins, then
"complete <length>" once it was read whole (a PUT is answered 201 with the JSON record an
upload expects, a POST 200), or "cut <bytes read>" when the client went away first.
"""
import http.server
import json
import os
import socket
import sys
import time

folder = sys.argv[1]
pace = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
post_pace = int(sys.argv[3]) if len(sys.argv) > 3 else pace
piece = 1024
served = [0]


def write(name, text):
    path = os.path.join(folder, name)
    with open(path + ".new", "w") as f:
        f.write(text)
    os.replace(path + ".new", path)


def log(line):
    with open(os.path.join(folder, "requests.log"), "a") as f:
        f.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_PUT(self):
        length = int(self.headers.get("Content-Length", "0"))
        speed = post_pace if self.command == "POST" else pace
        taken = 0
        write("taken", "0")
        log("start %s" % self.command)
        while taken < length:
            try:
                chunk = self.rfile.read(min(piece, length - taken))
            except OSError:
                chunk = b""
            if not chunk:
                log("cut %d" % taken)
                self.close_connection = True
                return
            taken += len(chunk)
            write("taken", str(taken))
            time.sleep(len(chunk) / speed)
        log("complete %d" % taken)
        if self.command == "POST":
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        index = served[0]
        served[0] += 1
        body = json.dumps({"id": "slow%d" % index, "url": "https://share.example/slow%d" % index,
                           "filename": "file", "size": taken}).encode()
        self.send_response(201)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_POST = do_PUT


class Server(http.server.ThreadingHTTPServer):
    def server_bind(self):
        # Inherited by the connections: the kernel takes little on the endpoint's behalf.
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        super().server_bind()


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
