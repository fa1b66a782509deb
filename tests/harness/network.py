"""A network namespace of its own for each test, so that nothing a machine sends can leave it."""

import socket
import subprocess
import sys

SOCKET_MAKER = """
import socket, sys
channel, *kind = map(int, sys.argv[1:])
made = socket.socket(*kind)
socket.send_fds(socket.socket(fileno=channel), [b"!"], [made.fileno()])
"""

TAP_OPENER = """
import fcntl, os, socket, struct, sys
TUNSETIFF, TAP_WITHOUT_HEADER = 0x400454CA, 0x1002
made = os.open("/dev/net/tun", os.O_RDWR)
fcntl.ioctl(made, TUNSETIFF, struct.pack("16sH22x", sys.argv[2].encode(), TAP_WITHOUT_HEADER))
socket.send_fds(socket.socket(fileno=int(sys.argv[1])), [b"!"], [made])
"""


class Network:
    """With QEMU's user networking the guest reaches this namespace's 127.0.0.1 as 10.0.2.2."""

    def __init__(self):
        # The namespace lasts while `cat` waits for the end of its input.
        self._holder = subprocess.Popen(["unshare", "-rn", "sh", "-c", "ip link set lo up && echo up && exec cat"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        assert self._holder.stdout.readline() == b"up\n", "cannot create a network namespace"
        self._processes = []

    def spawn(self, command, **options):
        """Starts a program inside; it ends with the network at the latest."""
        self._processes.append(subprocess.Popen(self._inside(command), **options))
        return self._processes[-1]

    def run(self, command, check=True, **options):
        return subprocess.run(self._inside(command), check=check, **options)

    def socket(self, family=socket.AF_INET, kind=socket.SOCK_STREAM, protocol=0):
        """A socket that lives inside, for servers and clients that run in the test's own process."""
        return socket.socket(fileno=self._fetch_descriptor(SOCKET_MAKER, int(family), int(kind), protocol))

    def tap(self, name):
        """A descriptor that reads and writes the frames of a tap interface inside."""
        return self._fetch_descriptor(TAP_OPENER, name)

    def close(self):
        for process in self._processes:
            process.kill()
            process.wait()
        self._holder.communicate()

    def _fetch_descriptor(self, script, *arguments):
        ours, theirs = socket.socketpair()
        with ours, theirs:
            self.run([sys.executable, "-c", script, theirs.fileno(), *arguments], pass_fds=[theirs.fileno()])
            return socket.recv_fds(ours, 1, 1)[1][0]

    def _inside(self, command):
        return ["nsenter", f"--target={self._holder.pid}", "--user", "--net", "--preserve-credentials",
                "setpriv", "--pdeathsig", "KILL", *map(str, command)]
