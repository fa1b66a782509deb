from cryptography.hazmat.primitives.asymmetric import ec

from tests.service import certificates
from tests.service.tls_script import Conversation, client_hello, prefixed, public_point

RESPONSE = b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"


def seeds(folder):
    client_point = public_point(ec.derive_private_key(1, ec.SECP256R1()))  # what zeros become as a secret
    for key in ("rsa", "p256"):
        root = certificates.issue("Seed", key=key, ca=True)
        server = Conversation(certificates.server(root, key=key))
        stream = server.greet(client_hello(bytes(32), b"localhost")) + server.finish(client_point)
        (folder / key).write_bytes(prefixed(2, root.der) + stream + server.data(RESPONSE) + server.close_notify())
