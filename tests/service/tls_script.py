"""The server's side of TLS 1.2, spelled out so that a test can get any one detail wrong."""

import hashlib
import hmac
import os
import socket
import threading
from contextlib import suppress

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec, padding
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

from tests.harness.machine import PATIENCE

CHANGE_CIPHER_SPEC, ALERT, HANDSHAKE, DATA = 20, 21, 22, 23
CLIENT_HELLO, HELLO, CERTIFICATE, KEY_EXCHANGE, HELLO_DONE, CLIENT_KEY_EXCHANGE, FINISHED = 1, 2, 11, 12, 14, 16, 20
VERSION = b"\3\3"


def prefixed(size, data):
    return len(data).to_bytes(size) + data


def record(kind, fragment):
    return bytes([kind]) + VERSION + prefixed(2, fragment)


def message(kind, body):
    return bytes([kind]) + prefixed(3, body)


def public_point(key):
    return key.public_key().public_bytes(Encoding.X962, PublicFormat.UncompressedPoint)


def client_hello(random, host):
    """The one that Kovra sends. An address is no server name, and goes without one; a name goes without its final
    dot."""
    host = host.removesuffix(b".")
    is_address = host.replace(b".", b"").isdigit() or b":" in host
    server_name = b"" if is_address else b"\0\0" + prefixed(2, prefixed(2, b"\0" + prefixed(2, host)))
    others = bytes.fromhex("000a 0006 0004 0017 0018  000b 0002 01 00  000d 000c 000a 0403 0503 0401 0501 0601")
    offers = bytes.fromhex("00  0006 c02b c02f 00ff  01 00")
    return message(CLIENT_HELLO, VERSION + random + offers + prefixed(2, server_name + others))


def prf(secret, seed, size):
    output, link = b"", seed
    while len(output) < size:
        link = hmac.digest(secret, link, "sha256")
        output += hmac.digest(secret, link + seed, "sha256")
    return output[:size]


class Conversation:
    """Each step returns the bytes to send. `edits` has functions that change what is sent: the body of a message, by its
    type (None leaves it out), the "point" before it is signed, the "flight" of messages from ServerHello to
    ServerHelloDone (which the function makes into records), the "change cipher spec" record, or what comes "after
    finished" in its record; "finished in clear" is the number of the server Finished's first bytes (of its header,
    at most 4) sent in the record of ServerHelloDone, before the change cipher spec."""

    def __init__(self, identity, edits=None, record_size=16384):
        self.identity = identity
        self.edits = edits or {}
        self.record_size = record_size
        self._random = os.urandom(32)
        self._secret = ec.generate_private_key(ec.SECP256R1())
        self._sequence = 0

    def greet(self, hello):
        self._transcript = hello
        self._client_random = hello[6:38]

        parameters = b"\3\0\x17" + prefixed(1, self._edited("point", public_point(self._secret)))
        signed = self._client_random + self._random + parameters
        if isinstance(key := self.identity.key, ec.EllipticCurvePrivateKey):
            suite, scheme, signature = b"\xc0\x2b", b"\4\3", key.sign(signed, ec.ECDSA(hashes.SHA256()))
        else:
            suite, scheme, signature = b"\xc0\x2f", b"\4\1", key.sign(signed, padding.PKCS1v15(), hashes.SHA256())

        chain = b"".join(prefixed(3, link.der) for link in self.identity.chain)
        flight = self._message(HELLO, VERSION + self._random + b"\0" + suite + b"\0")
        flight += self._message(CERTIFICATE, prefixed(3, chain))
        flight += self._message(KEY_EXCHANGE, parameters + scheme + prefixed(2, signature))
        flight += self._message(HELLO_DONE, b"")
        flight += message(FINISHED, bytes(12))[: self.edits.get("finished in clear", 0)]  # its header, known by now
        if "flight" in self.edits:
            return self.edits["flight"](flight)
        starts = range(0, len(flight), self.record_size)
        return b"".join(record(HANDSHAKE, flight[start : start + self.record_size]) for start in starts)

    def finish(self, client_point):
        client_key = ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), client_point)
        shared = self._secret.exchange(ec.ECDH(), client_key)
        master = prf(shared, b"master secret" + self._client_random + self._random, 48)
        keys = prf(master, b"key expansion" + self._random + self._client_random, 40)
        self._cipher, self._iv = AESGCM(keys[16:32]), keys[36:40]
        self._client_cipher, self._client_iv = AESGCM(keys[:16]), keys[32:36]

        def verify_data(label):
            return prf(master, label + hashlib.sha256(self._transcript).digest(), 12)

        self._transcript += message(CLIENT_KEY_EXCHANGE, prefixed(1, client_point))
        self._transcript += message(FINISHED, verify_data(b"client finished"))
        whole = self._message(FINISHED, verify_data(b"server finished"))
        finished = self.sealed(HANDSHAKE, whole[self.edits.get("finished in clear", 0):]
                               + self._edited("after finished", b""))
        return self._edited("change cipher spec", record(CHANGE_CIPHER_SPEC, b"\1")) + finished

    def data(self, plaintext):
        return self.sealed(DATA, plaintext)

    def close_notify(self):
        return self.sealed(ALERT, b"\1\0")

    def sealed(self, kind, plaintext):
        number = self._sequence.to_bytes(8)
        self._sequence += 1
        header = number + bytes([kind]) + VERSION + len(plaintext).to_bytes(2)
        return record(kind, number + self._cipher.encrypt(self._iv + number, plaintext, header))

    def opened(self, kind, fragment):
        """A record from the client: its nonce is its sequence number."""
        number, sealed = fragment[:8], fragment[8:]
        header = number + bytes([kind]) + VERSION + (len(sealed) - 16).to_bytes(2)
        return self._client_cipher.decrypt(self._client_iv + number, sealed, header)

    def _edited(self, name, value):
        return self.edits[name](value) if name in self.edits else value

    def _message(self, kind, body):
        body = self._edited(kind, body)
        whole = b"" if body is None else message(kind, body)
        self._transcript += whole
        return whole


def flipped(data, index=-1):
    changed = bytearray(data)
    changed[index] ^= 1
    return bytes(changed)


def read_record(stream):
    header = stream.read(5)
    if not header:
        raise ConnectionAbortedError
    return header[0], stream.read(int.from_bytes(header[3:]))


def serve(listener, conversation, reply, greeting=None, alerts=None):
    """Serves one connection, answering its request with `reply(conversation)`; or sends `greeting` and nothing more.
    A reply that is a list answers the requests one by one, each after its request has come.

    Returns the client's hello, followed by the records that it sent after the handshake. The alerts that the client
    sends go to `alerts` instead, each as (level, description).
    """
    received = []

    def next_record():
        while True:
            kind, fragment = read_record(stream)
            if kind != ALERT:
                return fragment
            if alerts is not None:
                alerts.append(tuple(fragment if len(fragment) == 2 else conversation.opened(kind, fragment)))

    listener.settimeout(PATIENCE)
    with listener.accept()[0] as connection, connection.makefile("rb") as stream, suppress(OSError):
        connection.settimeout(PATIENCE)
        received.append(next_record())
        if greeting is None:
            connection.sendall(conversation.greet(received[0]))
            key_exchange, _, _ = (next_record() for _ in range(3))
            connection.sendall(conversation.finish(key_exchange[5:]))
            received.append(next_record())
        answers = reply(conversation) if greeting is None else greeting
        first, *later = answers if isinstance(answers, list) else [answers]
        if later:
            connection.sendall(first)
            for answer in later:
                received.append(next_record())
                connection.sendall(answer)
            first = b""
        # Sent beside the reading, so that a client that gives up early is heard.
        sender = threading.Thread(target=send_and_close, args=(connection, first))
        sender.start()
        try:
            while True:
                received.append(next_record())
        finally:
            sender.join()
    return received


def send_and_close(connection, data):
    with suppress(OSError):
        connection.sendall(data)
        connection.shutdown(socket.SHUT_WR)
