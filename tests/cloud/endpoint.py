#!/usr/bin/env python3
"""A test upload endpoint: HTTPS (HTTP/1.1) on 127.0.0.1 with a certificate made for this run.

    endpoint.py <folder> [answers.json]

Makes <folder>/cert.pem (with "openssl req -x509"), listens on a free port and prints one line,
"<port> <cert.pem>", once it accepts connections. Each request is logged to <folder>/requests.jsonl
as one JSON line: method, path, headers (in order), the body's length and SHA-256, whether it
came whole ("complete"), and for a multipart body its parts (name, filename, type, length,
SHA-256, and the text of a short part), and how the body ended ("ended": "whole", "closed" when
the connection ended cleanly before the declared length, "cut" when it was reset or its TLS
stream stopped without its closing alert). The answers are scripted by answers.json, a list used in
order (the last one repeats): {"status": 201, "body": "...", "headers": {...}}, or {"drop": true}
to close the connection without an answer once the body is in, or {"cut": N} to close it after
N bytes of the body; by default a 201 with a JSON record whose "url" names the path.
"""
import hashlib
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading

folder = sys.argv[1]
answers = []
if len(sys.argv) > 2:
    with open(sys.argv[2]) as f:
        answers = json.load(f)
lock = threading.Lock()
served = [0]
log_path = os.path.join(folder, "requests.jsonl")


def next_answer(length):
    with lock:
        index = served[0]
        served[0] += 1
    if answers:
        return answers[min(index, len(answers) - 1)]
    record = {"id": "up%d" % index, "url": "https://share.example/up%d" % index, "filename": "file", "size": length}
    return {"status": 201, "body": json.dumps(record)}


def parts_of(content_type, body):
    if not content_type.startswith("multipart/form-data"):
        return None
    boundary = content_type.split("boundary=", 1)[1].strip().strip('"').encode()
    parts = []
    for chunk in body.split(b"--" + boundary)[1:]:
        if chunk.startswith(b"--"):
            break
        head, _, data = chunk.lstrip(b"\r\n").partition(b"\r\n\r\n")
        data = data[:-2] if data.endswith(b"\r\n") else data
        part = {"length": len(data), "sha256": hashlib.sha256(data).hexdigest()}
        for line in head.decode("utf-8", "replace").split("\r\n"):
            name, _, value = line.partition(":")
            if name.lower() == "content-disposition":
                for item in value.split(";"):
                    key, _, val = item.strip().partition("=")
                    if key in ("name", "filename"):
                        part[key] = val.strip('"')
            elif name.lower() == "content-type":
                part["type"] = value.strip()
        if len(data) <= 4096:
            part["text"] = data.decode("utf-8", "replace")
        parts.append(part)
    return parts


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0"))
        answer = next_answer(length)
        body = bytearray()  # grows in place: a large upload is not copied once per chunk
        complete = True
        ended = "whole"
        while len(body) < min(length, answer.get("cut", length)):
            try:
                chunk = self.rfile.read(min(1 << 20, length - len(body)))
                ended = "closed" if not chunk else ended
            except (ConnectionError, ssl.SSLError, OSError) as error:
                chunk = b""
                cut = isinstance(error, (ConnectionResetError, ssl.SSLEOFError))
                ended = "cut" if cut else type(error).__name__
            if not chunk:
                complete = False
                break
            body += chunk
        if len(body) < length:
            complete = False
        entry = {
            "method": self.command,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "length": len(body),
            "sha256": hashlib.sha256(body).hexdigest(),
            "complete": complete,
            "ended": ended,
        }
        parts = parts_of(self.headers.get("Content-Type", ""), body) if complete else None
        if parts is not None:
            entry["parts"] = parts
        with lock:
            with open(log_path, "a") as log:
                log.write(json.dumps(entry) + "\n")
        if not complete or answer.get("drop"):
            self.close_connection = True
            return
        data = answer.get("body", "")
        data = data.encode() if isinstance(data, str) else bytes(data)
        if "repeat" in answer:
            data = data * int(answer["repeat"])
        self.send_response(answer.get("status", 201))
        for key, value in answer.get("headers", {}).items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_PUT = do_POST = do_GET = handle_any


def main():
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # A TLS stream that stops without its closing alert is an error here, not an end.
    server.socket = context.wrap_socket(server.socket, server_side=True, suppress_ragged_eofs=False)
    print(server.server_address[1], cert, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
