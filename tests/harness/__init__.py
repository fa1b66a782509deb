"""Boots the system in QEMU and drives it as a person would. See docs/development.md."""

from tests.harness.lab import BUILD, ROOT, Lab
from tests.harness.machine import Machine, wait_until

__all__ = ["BUILD", "ROOT", "Lab", "Machine", "wait_until"]
