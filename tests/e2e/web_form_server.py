#!/usr/bin/env python3
"""A web server on 127.0.0.1 for the tests of generated web forms.

    web_form_server.py SITE_FOLDER OUTBOX_FOLDER

Serves the files of SITE_FOLDER. Every POST is handled as a form-mail script does: the fields "recipient" and
"subject" address the message, and every field, in the order the browser sent them, becomes a line of the name, a
colon and the value. Each message is written to OUTBOX_FOLDER as a file of its own, numbered in the order of
arrival, and the browser gets a short thank-you page. The first line on standard output is "PORT <number>".
"""

import email.message
import email.utils
import functools
import http.server
import os
import sys
import urllib.parse


class FormMailHandler(http.server.SimpleHTTPRequestHandler):
    outbox = ""
    count = 0

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8")
        fields = urllib.parse.parse_qsl(body, keep_blank_values=True, encoding="utf-8")
        values = dict(fields)
        message = email.message.EmailMessage()
        message["From"] = "forms@example.net"
        message["To"] = values.get("recipient", "")
        message["Subject"] = values.get("subject", "")
        message["Date"] = email.utils.formatdate(localtime=False)
        message["Message-ID"] = email.utils.make_msgid(domain="example.net")
        message.set_content("".join(f"{name}: {value}\n" for name, value in fields), charset="utf-8", cte="8bit")
        FormMailHandler.count += 1
        name = os.path.join(self.outbox, f"{FormMailHandler.count:04d}.eml")
        with open(name + ".part", "wb") as file:
            file.write(message.as_bytes(policy=message.policy.clone(linesep="\r\n")))
        os.rename(name + ".part", name)
        page = b"<html><body><p id='thanks'>Thank you</p></body></html>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.wfile.write(page)

    def log_message(self, format, *args):
        pass


def main():
    site, outbox = sys.argv[1], sys.argv[2]
    os.makedirs(outbox, exist_ok=True)
    FormMailHandler.outbox = outbox
    handler = functools.partial(FormMailHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
