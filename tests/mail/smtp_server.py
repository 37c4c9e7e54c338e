#!/usr/bin/env python3
"""A local SMTP server for the e-mail tests (aiosmtpd).

Listens on 127.0.0.1 on a free port and prints "READY <port>" when it accepts
connections. Every accepted message is stored in --maildir as <n>.eml (the bytes as
received) and <n>.json (envelope and the parsed message: headers decoded, body text,
attachment name; the attachment's bytes in <n>.att).

  --starttls DIR   offer STARTTLS (required before AUTH) on a self-signed certificate
                   made with openssl in DIR (DIR/cert.pem is the certificate to trust)
  --ssl DIR        implicit TLS on the same kind of certificate
  --user U --password P   require AUTH with these credentials
  --refuse ADDR    answer RCPT TO for this address with 550 (may repeat)
"""
import argparse
import asyncio
import email
import email.policy
import json
import logging
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def make_certificate(folder):
    os.makedirs(folder, exist_ok=True)
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                    "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler:
    def __init__(self, maildir, refused):
        self.maildir = maildir
        self.refused = {a.lower() for a in refused}
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 Recipient address rejected"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.maildir, str(self.count))
        raw = envelope.original_content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        message = email.message_from_bytes(raw, policy=email.policy.default)
        body = message.get_body(preferencelist=("plain",))
        attachments = list(message.iter_attachments())
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": str(message["From"]),
            "to": str(message["To"]),
            "cc": str(message["Cc"]) if message["Cc"] else "",
            "subject": str(message["Subject"]),
            "date": str(message["Date"]),
            "body": body.get_content() if body else "",
            "attachments": [a.get_filename() for a in attachments],
            "content_types": [a.get_content_type() for a in attachments],
            "defects": [str(d) for d in message.defects],
        }
        if attachments:
            with open(base + ".att", "wb") as f:
                f.write(attachments[0].get_content())
        with open(base + ".json", "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False)
        return "250 Message accepted for delivery"


def main():
    # The refused handshakes the tests provoke are expected: no tracebacks in the log.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.simplefilter("ignore", DeprecationWarning)
    parser = argparse.ArgumentParser()
    parser.add_argument("--maildir", required=True)
    parser.add_argument("--starttls")
    parser.add_argument("--ssl")
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--refuse", action="append", default=[])
    args = parser.parse_args()

    os.makedirs(args.maildir, exist_ok=True)
    handler = Handler(args.maildir, args.refuse)
    options = {}
    if args.user is not None:
        def authenticate(server, session, envelope, mechanism, auth_data):
            ok = (isinstance(auth_data, LoginPassword)
                  and auth_data.login.decode() == args.user
                  and auth_data.password.decode() == args.password)
            # handled=False: aiosmtpd itself answers a refusal with 535.
            return AuthResult(success=ok, handled=False)
        options.update(authenticator=authenticate, auth_required=True)
    if args.starttls:
        options.update(tls_context=make_certificate(args.starttls), require_starttls=True)
    else:
        options.update(auth_require_tls=False)
    port = free_port()
    controller_options = {}
    if args.ssl:
        controller_options["ssl_context"] = make_certificate(args.ssl)
        options["auth_require_tls"] = False
    controller = Controller(handler, hostname="127.0.0.1", port=port,
                            server_kwargs=options, **controller_options)
    controller.start()
    print("READY", port, flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    # Ends with its parent: stdin closes when the test ends.
    threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
    stop.wait()
    controller.stop()


if __name__ == "__main__":
    main()
