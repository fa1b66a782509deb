"""Real web servers, started in a test's network. Each serves the files of `folder` at a port, as an identity."""

import subprocess
from contextlib import suppress

from tests.harness import wait_until

NGINX_CONFIGURATION = """
daemon off; master_process off; user root; pid nginx.pid; error_log stderr;
events {{}}
http {{
    client_body_temp_path .; proxy_temp_path .; fastcgi_temp_path .; uwsgi_temp_path .; scgi_temp_path .;
    log_format connections '$connection $request_uri';
    access_log access.log connections;
    ssl_protocols TLSv1.2 TLSv1.3;
    root .;
    {servers}
}}
"""

# Server-side includes hide a file's length from nginx, which then sends it in chunks.
NGINX_SERVER = """
    server {{
        listen 127.0.0.1:{port} ssl;
        ssl_certificate {identity}; ssl_certificate_key {identity};
        location /chunked/ {{ alias ./; ssi on; ssi_types *; }}
        location ~ ^/moved(/.*) {{ absolute_redirect off; return 302 $1; }}
    }}
"""


def wait_for_port(network, port):
    def is_listening():
        with network.socket() as client, suppress(ConnectionRefusedError):
            client.connect(("127.0.0.1", port))
            return True

    wait_until(is_listening, f"port {port}")


def nginx(network, folder, identities):
    """`identities` by port. The log, access.log, has a connection's number and the path for each request."""
    servers = "".join(NGINX_SERVER.format(port=port, identity=identity.save(folder / f"{port}.pem"))
                      for port, identity in identities.items())
    (folder / "nginx.conf").write_text(NGINX_CONFIGURATION.format(servers=servers))
    network.spawn(["/usr/sbin/nginx", "-p", folder, "-c", "nginx.conf", "-e", "stderr"], cwd=folder)
    wait_for_port(network, max(identities))


def s_server(network, folder, port, identity, *options):
    """Answers in HTTP/1.0 without a length, so the end of the connection ends the body."""
    issuers = folder / f"{port}-issuers.pem"
    issuers.write_bytes(b"".join(link.pem for link in identity.chain[1:]))
    network.spawn(["openssl", "s_server", "-quiet", "-WWW", "-accept", f"127.0.0.1:{port}", "-cert_chain", issuers,
                   "-cert", identity.save(folder / f"{port}.pem"), *options],
                  cwd=folder, stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for_port(network, port)
