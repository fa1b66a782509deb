"""The stand-in itself: one account, one paired device, and a record of all that it was asked."""

import json
import re
import secrets
import socket
import ssl
import threading
import time
from collections import defaultdict
from contextlib import suppress
from dataclasses import dataclass, field
from email.message import Message
from http.cookies import SimpleCookie
from http.server import BaseHTTPRequestHandler
from pathlib import Path
from urllib.parse import unquote

AUTHORITY = Path(__file__).resolve().parents[2] / "build" / "test-ca"

PORT = 8443
ADDRESS = "ayse@kovra.example"
PASSWORD = "gizli parola"
FALLBACK_CODE = "482-913"
TOKEN = "device-token"


@dataclass
class Request:
    method: str
    path: str
    headers: Message
    body: bytes
    time: float = field(default_factory=time.monotonic)

    @property
    def json(self):
        return json.loads(self.body)


@dataclass
class Answer:
    """A body that is not bytes is sent as JSON."""

    status: int = 200
    body: object = field(default_factory=dict)
    headers: dict = field(default_factory=dict)


def refusal(status, code, message=""):
    return Answer(status, {"error": code, "message": message})


class Service:
    """Serves HTTPS from its own threads, on the loopback of a test's `network` or of this machine."""

    def __init__(self, network=None, port=PORT, log=lambda line: None):
        # What a test may change
        self.device_is_known = True
        self.approval_id = "approval-1"
        self.verdict = "PENDING"  # or APPROVED, DENIED, EXPIRED
        self.queue = []  # jobs for the agent: {"id": ..., "packageName": ...}
        self.files = {}  # bytes by path, served to anyone, as an update repository would
        self.scripted = defaultdict(list)  # Answers by path, each given once in place of the usual one

        # What a test may look at
        self.requests = []
        self.sessions = set()
        self.crash_reports = {}
        self.device_reports = []
        self.job_results = {}

        self._log = log
        self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._tls.load_cert_chain(AUTHORITY / "server.pem")
        self._listener = network.socket() if network else socket.socket()
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind(("127.0.0.1", port))
        self._listener.listen()
        threading.Thread(target=self._accept, daemon=True).start()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self._listener.shutdown(socket.SHUT_RDWR)
        self._listener.close()

    def new_session(self):
        """The value of a kovra_session cookie that is signed in."""
        self.sessions.add(session := secrets.token_hex(16))
        return session

    def answer(self, request):
        self.requests.append(request)
        answer = self.scripted[request.path].pop(0) if self.scripted[request.path] else self._route(request)
        self._log(f"{request.method} {request.path}: {answer.status}")
        return answer

    def _route(self, request):
        if request.path in self.files:
            return Answer(200, self.files[request.path], {"Content-Type": "application/octet-stream"})

        for pattern, is_allowed, handler in [
            ("POST /api/auth/login", None, self._login),
            ("POST /api/auth/login/new-device", None, self._login_new_device),
            ("GET /api/auth/login/approval/([^/?]*)", None, self._approval),
            ("GET /api/auth/me", self._has_session, lambda _: Answer(200, {"current": {"ekovraAddress": ADDRESS}})),
            ("POST /api/kovra-os/crash-reports", self._has_session, self._crash_report),
            ("POST /api/kovra-os/report", self._has_token, self._device_report),
            ("GET /api/kovra-os/queue", self._has_token, lambda _: Answer(200, self.queue)),
            ("POST /api/kovra-os/queue/([^/?]*)/result", self._has_token, self._job_result),
        ]:
            if match := re.fullmatch(pattern, f"{request.method} {request.path}"):
                if is_allowed and not is_allowed(request):
                    return refusal(401, "UNAUTHORIZED", "Yetkisiz istek.")
                try:
                    return handler(request, *map(unquote, match.groups()))
                except (KeyError, TypeError, ValueError):
                    return refusal(400, "BAD_REQUEST", "Geçersiz istek.")
        return refusal(404, "NOT_FOUND", "Böyle bir adres yok.")

    # Signing in

    def _has_session(self, request):
        cookie = SimpleCookie(request.headers.get("Cookie", "")).get("kovra_session")
        return cookie and cookie.value in self.sessions

    def _signed_in(self, status):
        return Answer(200, {"status": status}, {"Set-Cookie": f"kovra_session={self.new_session()}; Path=/; Secure"})

    def _login(self, request):
        if (request.json["ekovraAddress"], request.json["password"]) != (ADDRESS, PASSWORD):
            return refusal(401, "INVALID_CREDENTIALS")
        return self._signed_in("OK") if self.device_is_known else refusal(403, "UNKNOWN_DEVICE")

    def _login_new_device(self, request):
        if (request.json["identifier"], request.json["password"]) != (ADDRESS, PASSWORD):
            return refusal(401, "INVALID_CREDENTIALS")
        approval = {"approvalId": self.approval_id, "fallbackCode": FALLBACK_CODE}
        return Answer(200, {"status": "PENDING_APPROVAL", **approval})

    def _approval(self, _, approval_id):
        if approval_id != self.approval_id:
            return refusal(404, "NOT_FOUND", "Böyle bir onay yok.")
        return self._signed_in("APPROVED") if self.verdict == "APPROVED" else Answer(200, {"status": self.verdict})

    # Crash reports and the agent

    def _crash_report(self, request):
        if request.json["fileName"] in self.crash_reports:
            return refusal(409, "DUPLICATE", "Bu rapor zaten var.")
        self.crash_reports[request.json["fileName"]] = request.json
        return Answer(201)

    def _has_token(self, request):
        return request.headers.get("Authorization") == f"Bearer {TOKEN}"

    def _device_report(self, request):
        self.device_reports.append(request.json)
        return Answer()

    def _job_result(self, request, job_id):
        self.job_results[job_id] = request.json
        self.queue = [job for job in self.queue if job.get("id") != job_id]
        return Answer()

    # Connections

    def _accept(self):
        with suppress(OSError):  # the listener was closed
            while True:
                threading.Thread(target=self._serve, args=self._listener.accept(), daemon=True).start()

    def _serve(self, connection, peer):
        with suppress(OSError), self._tls.wrap_socket(connection, server_side=True) as secured:
            Handler(secured, peer, self)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def do_GET(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        answer = self.server.answer(Request(self.command, self.path, self.headers, body))
        content = answer.body if isinstance(answer.body, bytes) else json.dumps(answer.body).encode()
        headers = {"Content-Type": "application/json", "Content-Length": len(content)} | answer.headers

        self.send_response(answer.status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(content)

    do_POST = do_GET

    def log_message(self, *_):
        pass
