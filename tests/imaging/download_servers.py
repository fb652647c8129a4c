"""Servers on loopback for the download tests. Each listens on a free port of 127.0.0.1, prints that port on a line of
its own once it listens, and serves the files of FOLDER until it is stopped.

    download_servers.py http FOLDER
    download_servers.py https FOLDER CERTIFICATE KEY
    download_servers.py proxy FOLDER USER PASSWORD   forwards GET requests for 127.0.0.1 only, after a Basic log-on;
                                                     writes "<url> <ok|missing|wrong>" to FOLDER/proxy.log for each
    download_servers.py ftp FOLDER                   anonymous, read only

Besides the files, the web servers answer:
    /redirect/N   a redirect to /redirect/N-1, and /redirect/0 one to /big.bin
    /loop         a redirect to itself
    /slow         a body announced as 1 GB, of which 4 KB come every 20 ms for at most 30 s
"""
import base64
import http.client
import http.server
import os
import ssl
import sys
import time
import urllib.parse


def serve(server):
    print(server.server_address[1], flush=True)
    server.serve_forever()


class FileHandler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=sys.argv[2], **kwargs)

    def log_message(self, *args):
        pass

    def redirect(self, target):
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        if self.path.startswith("/redirect/"):
            left = int(self.path.rsplit("/", 1)[1])
            return self.redirect("/big.bin" if left == 0 else "/redirect/%d" % (left - 1))
        if self.path == "/loop":
            return self.redirect("/loop")
        if self.path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", str(1 << 30))
            self.end_headers()
            end = time.monotonic() + 30
            try:
                while time.monotonic() < end:
                    self.wfile.write(b"s" * 4096)
                    self.wfile.flush()
                    time.sleep(0.02)
            except OSError:
                pass
            self.close_connection = True
            return None
        return super().do_GET()


class ProxyHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        expected = "Basic " + base64.b64encode((sys.argv[3] + ":" + sys.argv[4]).encode()).decode()
        given = self.headers.get("Proxy-Authorization")
        verdict = "missing" if given is None else "ok" if given == expected else "wrong"
        with open(os.path.join(sys.argv[2], "proxy.log"), "a") as log:
            log.write("%s %s\n" % (self.path, verdict))
        if verdict != "ok":
            return self.answer(407, b"log on first", [("Proxy-Authenticate", 'Basic realm="test"')])
        target = urllib.parse.urlsplit(self.path)
        if target.hostname != "127.0.0.1":
            return self.answer(403, b"loopback only")
        upstream = http.client.HTTPConnection(target.hostname, target.port, timeout=30)
        upstream.request("GET", target.path or "/")
        reply = upstream.getresponse()
        body = reply.read()
        self.answer(reply.status, body)


def main():
    kind = sys.argv[1]
    address = ("127.0.0.1", 0)
    if kind == "http":
        serve(http.server.ThreadingHTTPServer(address, FileHandler))
    elif kind == "https":
        server = http.server.ThreadingHTTPServer(address, FileHandler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
        serve(server)
    elif kind == "proxy":
        serve(http.server.ThreadingHTTPServer(address, ProxyHandler))
    elif kind == "ftp":
        from pyftpdlib.authorizers import DummyAuthorizer
        from pyftpdlib.handlers import FTPHandler
        from pyftpdlib.servers import FTPServer
        import logging
        logging.basicConfig(level=logging.WARNING)
        authorizer = DummyAuthorizer()
        authorizer.add_anonymous(sys.argv[2])
        handler = FTPHandler
        handler.authorizer = authorizer
        handler.masquerade_address = "127.0.0.1"
        server = FTPServer(address, handler)
        print(server.address[1], flush=True)
        server.serve_forever()


main()
