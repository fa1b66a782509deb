"""Runs the stand-in for a developer, who plays the other device that approves a sign-in."""

import sys

from tests.service import ADDRESS, PASSWORD, PORT, TOKEN, Service

VERDICTS = {"approve": "APPROVED", "deny": "DENIED", "expire": "EXPIRED", "wait": "PENDING"}

with Service(log=print) as service:
    service.device_is_known = False
    print(f"Serving https://localhost:{PORT}/api; a machine of `make run` reaches it at 10.0.2.2.")
    print(f"Sign in as {ADDRESS} with the password '{PASSWORD}'. The agent's token is {TOKEN}.")
    print(f"Answer a sign-in by typing one of: {', '.join(VERDICTS)}. Ctrl+D ends the service.")
    for line in sys.stdin:
        service.verdict = VERDICTS.get(line.strip(), service.verdict)
