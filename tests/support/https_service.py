#!/usr/bin/env python3
"""An HTTPS service on 127.0.0.1 for the update check's tests.

Usage: https_service.py CERT KEY ANSWERS LOG. Prints its port and process id, then answers each
request with the first answer of the JSON list in the file ANSWERS and writes the list back
without it, so that a test may give new answers at any time ({"status", "headers": [[name, value]],
"body" or "body_file", "cut": true to send half the body and close}); with none left, 500. Every
request is appended to LOG as text: the method and path, the header lines in the order they came,
an empty line, the body, and a line "====".
"""
import http.server
import os
import json
import ssl
import sys


def main():
    cert, key, answers_path, log_path = sys.argv[1:5]

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            with open(log_path, "a", encoding="latin-1") as log:
                log.write(f"{self.command} {self.path}\n")
                for name, value in self.headers.items():
                    log.write(f"{name}: {value}\n")
                log.write("\n" + body.decode("latin-1") + "\n====\n")
            with open(answers_path, encoding="utf-8") as source:
                answers = json.load(source)
            answer = answers.pop(0) if answers else {"status": 500}
            with open(answers_path, "w", encoding="utf-8") as source:
                json.dump(answers, source)
            if "body_file" in answer:
                with open(answer["body_file"], "rb") as source:
                    payload = source.read()
            else:
                payload = answer.get("body", "").encode("latin-1")
            self.send_response(answer["status"])
            for name, value in answer.get("headers", []):
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.write(payload[: len(payload) // 2] if answer.get("cut") else payload)
            self.close_connection = True

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], os.getpid(), flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
