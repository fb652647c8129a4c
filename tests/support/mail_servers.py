"""Mail servers on the loopback for the tests.

    mail_servers.py smtp  PORT FOLDER        STARTTLS and log-on required, messages kept in FOLDER/stored/new
    mail_servers.py smtps PORT FOLDER        the same with TLS from the start
    mail_servers.py sink  PORT LOG ADDRESS...   plain, accepts and forgets, one line in LOG for each message
    mail_servers.py sms   PORT FOLDER [plain]   an SMS gateway over HTTPS (over plain HTTP with "plain")

FOLDER holds server.pem and server.key. The smtp servers refuse recipients named "unknown..." (550), put off those
named "later..." (451), drop the connection at "drop..." and never answer "silent...". Every log-on attempt is
written to FOLDER/logons, so that a test can tell that no password arrived.

The SMS gateway writes every request to FOLDER/sms-requests, one line each: the scheme, the path with its query and
the form body, separated by tabs. It answers with FOLDER/sms-answer when that file exists (its first line the HTTP
status, the rest the body), else with an accepting "ID: " and the number of the request.
"""

import asyncio
import os
import signal
import ssl
import sys


def store_server(port, folder, starttls):
    from aiosmtpd.controller import Controller
    from aiosmtpd.handlers import Mailbox
    from aiosmtpd.smtp import AuthResult

    class Store(Mailbox):
        async def handle_RCPT(self, server, session, envelope, address, options):
            if address.startswith("unknown"):
                return "550 5.1.1 No such user"
            if address.startswith("later"):
                return "451 4.7.1 Try later"
            if address.startswith("drop"):
                server.transport.close()
                return "421 Closing"
            if address.startswith("silent"):
                await asyncio.sleep(3600)
            envelope.rcpt_tos.append(address)
            return "250 2.1.5 OK"

        async def handle_DATA(self, server, session, envelope):
#The envelope goes beside the message, which the mailbox keeps unchanged.
            with open(os.path.join(folder, "envelopes"), "a") as log:
                log.write("%s %s\n" % (envelope.mail_from, ",".join(envelope.rcpt_tos)))
            return await super().handle_DATA(server, session, envelope)

    def authenticate(server, session, envelope, mechanism, given):
        with open(os.path.join(folder, "logons"), "a") as log:
            log.write("%s %s\n" % (mechanism, given.login.decode()))
        return AuthResult(success=(given.login, given.password) == (b"list", b"secret"), handled=False)

    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    options = dict(hostname="127.0.0.1", port=port, server_hostname="localhost", authenticator=authenticate,
                   auth_required=True, auth_require_tls=True)
    if starttls:
        options.update(tls_context=tls, require_starttls=True)
    else:
#The whole connection is encrypted, which the server does not count as TLS for the log - on.
        options.update(ssl_context=tls, auth_require_tls=False)
    controller = Controller(Store(os.path.join(folder, "stored")), **options)
    controller.start()
    signal.sigwait([signal.SIGTERM, signal.SIGINT])
    controller.stop()


async def sink(port, log_path, addresses):
    """Speaks just enough SMTP, PIPELINING included, to take messages as fast as a client gives them."""
    log = open(log_path, "a", buffering=1)

    async def session(reader, writer):
        local = writer.get_extra_info("sockname")[0]
        writer.write(b"220 sink ready\r\n")
        sender, recipients = "", []
        try:
            while True:
                line = await reader.readline()
                if not line:
                    break
                command = line.decode("utf-8", "replace").rstrip("\r\n")
                verb = command[:4].upper()
                if verb in ("HELO", "EHLO"):
                    writer.write(b"250-sink\r\n250-PIPELINING\r\n250 8BITMIME\r\n" if verb == "EHLO" else b"250 sink\r\n")
                elif verb == "MAIL":
                    sender, recipients = command[10:].strip("<> "), []
                    writer.write(b"250 OK\r\n")
                elif verb == "RCPT":
                    address = command[8:].strip("<> ")
                    if address.startswith("unknown"):
                        writer.write(b"550 5.1.1 No such user\r\n")
                    else:
                        recipients.append(address)
                        writer.write(b"250 OK\r\n")
                elif verb == "DATA":
                    if not recipients:
                        writer.write(b"554 No valid recipients\r\n")
                        continue
                    writer.write(b"354 Go ahead\r\n")
                    size = 0
                    while True:
                        data = await reader.readline()
                        if not data or data == b".\r\n":
                            break
                        size += len(data)
                    log.write("%s %s %s %d\n" % (local, sender, ",".join(recipients), size))
                    writer.write(b"250 OK\r\n")
                elif verb == "QUIT":
                    writer.write(b"221 Bye\r\n")
                    break
                elif verb == "RSET" or verb == "NOOP":
                    writer.write(b"250 OK\r\n")
                else:
                    writer.write(b"502 Not implemented\r\n")
                await writer.drain()
            await writer.drain()
        except ConnectionError:
            pass
        writer.close()

    servers = [await asyncio.start_server(session, address, port) for address in addresses]
    stop = asyncio.Event()
    for name in (signal.SIGTERM, signal.SIGINT):
        asyncio.get_running_loop().add_signal_handler(name, stop.set)
    await stop.wait()
    for server in servers:
        server.close()


def sms_gateway(port, folder, tls):
    import http.server
    import threading

    lock = threading.Lock()
    scheme = "https" if tls else "http"

    class Gateway(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length).decode("utf-8", "replace")
            with lock:
                with open(os.path.join(folder, "sms-requests"), "a") as log:
                    log.write("%s\t%s\t%s\n" % (scheme, self.path, body))
                    log.flush()
                    count = sum(1 for _ in open(os.path.join(folder, "sms-requests")))
                status, answer = 200, "ID: %d" % count
                try:
                    with open(os.path.join(folder, "sms-answer")) as file:
                        first, _, rest = file.read().partition("\n")
                        status, answer = int(first), rest
                except FileNotFoundError:
                    pass
            data = answer.encode()
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, format, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Gateway)
    if tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    signal.sigwait([signal.SIGTERM, signal.SIGINT])
    server.shutdown()


if __name__ == "__main__":
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode == "sms":
        sms_gateway(port, sys.argv[3], tls=sys.argv[4:] != ["plain"])
    elif mode == "sink":
        asyncio.run(sink(port, sys.argv[3], sys.argv[4:]))
    else:
        store_server(port, sys.argv[3], starttls=(mode == "smtp"))
