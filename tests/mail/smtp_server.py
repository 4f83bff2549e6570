#!/usr/bin/python3
"""A submission-port SMTP server for the mail tests.

Listens on 127.0.0.1 on a port of its own choosing and prints that port on
its first line of output once it accepts connections. With --cert and --key
it requires STARTTLS before anything else and a login after it, as a real
submission port does; without them it offers no STARTTLS and takes a login
in the clear, so that a client willing to send its password unprotected
would be seen doing it.

Into --folder it writes:
  events.log       one line per connection ("CONNECT"), per AUTH command that
                   reached the login step ("AUTH tls=0|1") and per checked
                   login ("LOGIN <mechanism> ok|denied tls=0|1")
  mail-NNN.json    each accepted message: envelope sender and recipients and
                   the headers in order
  mail-NNN.eml     the message as received
  mail-NNN.body    its body, decoded from its transfer encoding, every line
                   end a CRLF as on the wire
Every file is written before the message is acknowledged.

It stops when its standard input closes, so it never outlives the test.
"""
import argparse
import asyncio
import email
import json
import logging
import os
import socket
import ssl
import sys
import threading
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--login", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    logging.basicConfig(level=logging.ERROR)
    # The server without STARTTLS takes logins in the clear on purpose.
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")

    def event(line):
        with open(os.path.join(args.folder, "events.log"), "a") as log:
            log.write(line + "\n")

    class Mailbox:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Mailbox.count += 1
            base = os.path.join(args.folder, "mail-%03d" % Mailbox.count)
            raw = envelope.original_content
            message = email.message_from_bytes(raw)
            with open(base + ".eml", "wb") as out:
                out.write(raw)
            body = message.get_payload(decode=True) or b""
            if message["Content-Transfer-Encoding"] == "quoted-printable":
                # The decoder may give a line end as LF.
                body = body.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            with open(base + ".body", "wb") as out:
                out.write(body)
            with open(base + ".json", "w") as out:
                json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                           "headers": [[name, str(value)] for name, value in message.items()]}, out)
            return "250 Message accepted"

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == args.login.encode()
              and auth_data.password == args.password.encode())
        event("LOGIN %s %s tls=%d" % (mechanism, "ok" if ok else "denied", 1 if session.ssl else 0))
        return AuthResult(success=ok, handled=False)

    class WatchedSMTP(SMTP):
        async def smtp_AUTH(self, arg):
            event("AUTH tls=%d" % (1 if self._tls_protocol else 0))
            await super().smtp_AUTH(arg)

    tls = None
    if args.cert:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(args.cert, args.key)

    def connection():
        event("CONNECT")
        return WatchedSMTP(Mailbox(), hostname="smtp.test", tls_context=tls, require_starttls=tls is not None,
                           auth_required=True, auth_require_tls=tls is not None, authenticator=authenticate)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen()

    loop = asyncio.new_event_loop()
    loop.run_until_complete(loop.create_server(connection, sock=listener))
    print(listener.getsockname()[1], flush=True)

    def stop_when_stdin_closes():
        sys.stdin.buffer.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    loop.run_forever()


if __name__ == "__main__":
    main()
