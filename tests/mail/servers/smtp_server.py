#!/usr/bin/python3
"""A real SMTP server on loopback for the mail tests (aiosmtpd).

It keeps a record of each session in OUT/session.jsonl (every chunk of bytes the
client sent, with whether TLS was on, and the commands EHLO, HELO, STARTTLS, AUTH)
and writes every message it accepts to OUT/msg-N.json. The port it listens on is
written to OUT/port once it is ready.
"""
import argparse
import base64
import email
import email.policy
import json
import logging
import os
import socket
import ssl
import sys
import time
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--mechs", default="LOGIN PLAIN", help="AUTH mechanisms offered; '' for none")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--refuse-rcpt", action="store_true")
    p.add_argument("--auth-required", action="store_true", help="refuse mail without a log-in")
    a = p.parse_args()
    # aiosmtpd warns about its own deprecated field on every log-in, and about a server
    # that asks for a log-in without TLS, which some of the tests want.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")

    record = open(os.path.join(a.out, "session.jsonl"), "a", buffering=1)
    mechs = a.mechs.split()

    def log(**ev):
        record.write(json.dumps(ev) + "\n")

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == a.user
              and auth_data.password.decode() == a.password)
        log(ev="auth_result", mechanism=mechanism, ok=ok, tls=server._tls_protocol is not None)
        return AuthResult(success=ok)

    class Handler:
        count = 0

        async def handle_EHLO(self, server, session, envelope, hostname, responses):
            session.host_name = hostname
            if not mechs:
                responses = [r for r in responses if not r.startswith("250-AUTH")]
            return responses

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if a.refuse_rcpt:
                return "550 no such user here"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            Handler.count += 1
            msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
            body = msg.get_body(preferencelist=("plain", "html"))
            out = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "subject": str(msg["subject"]),
                "to": str(msg["to"]),
                "from": str(msg["from"]),
                "content_type": msg.get_content_type(),
                "body": body.get_content() if body is not None else "",
                "authenticated": bool(session.authenticated),
                "helo": session.host_name,
                "raw": envelope.content.decode("latin-1"),
            }
            path = os.path.join(a.out, "msg-%d.json" % Handler.count)
            with open(path + ".tmp", "w") as f:
                json.dump(out, f)
            os.rename(path + ".tmp", path)
            return "250 Message accepted for delivery"

    class RecordingSMTP(SMTP):
        def data_received(self, data):
            log(ev="data", tls=self._tls_protocol is not None,
                bytes=base64.b64encode(data).decode())
            super().data_received(data)

        async def smtp_EHLO(self, arg):
            log(ev="EHLO", arg=arg, tls=self._tls_protocol is not None)
            await super().smtp_EHLO(arg)

        async def smtp_HELO(self, arg):
            log(ev="HELO", arg=arg, tls=self._tls_protocol is not None)
            await super().smtp_HELO(arg)

        async def smtp_STARTTLS(self, arg):
            log(ev="STARTTLS")
            await super().smtp_STARTTLS(arg)

        async def smtp_AUTH(self, arg):
            log(ev="AUTH", arg=(arg or "").split(" ")[0], tls=self._tls_protocol is not None)
            await super().smtp_AUTH(arg)

    tls_context = None
    if a.cert:
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(a.cert, a.key)

    class RecordingController(Controller):
        def factory(self):
            return RecordingSMTP(self.handler, **self.SMTP_kwargs)

    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    excluded = [m for m in ("LOGIN", "PLAIN") if m not in mechs]
    controller = RecordingController(
        Handler(), hostname="127.0.0.1", port=port, authenticator=authenticator,
        auth_require_tls=False, auth_exclude_mechanism=excluded, tls_context=tls_context,
        auth_required=a.auth_required,
        server_hostname="mail.test")
    controller.start()
    with open(os.path.join(a.out, "port.tmp"), "w") as f:
        f.write(str(port))
    os.rename(os.path.join(a.out, "port.tmp"), os.path.join(a.out, "port"))
    try:
        # Ends with its parent (the test): stdin closes when the test goes away.
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
