"""A stand-in for the online service, and the certificates it needs. See docs/https.md."""

from tests.service.server import ADDRESS, FALLBACK_CODE, PASSWORD, PORT, TOKEN, Answer, Service

__all__ = ["ADDRESS", "FALLBACK_CODE", "PASSWORD", "PORT", "TOKEN", "Answer", "Service"]
