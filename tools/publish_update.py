"""Turns a build into a signed update repository. See docs/services.md.

    python3 -m tools.publish_update key KEY.pem
    python3 -m tools.publish_update sign KEY.pem VERSION build/root REPOSITORY
"""

import argparse
import hashlib
import subprocess
import sys
from datetime import date
from pathlib import Path

# All that an update may touch. user/src/sysupdate/manifest.cpp has the same two lists.
ALLOWED_FILES = ("/boot/EFI/BOOT/BOOTX64.EFI", "/boot/boot/kovra_os")
ALLOWED_FOLDERS = ("/bin/", "/apps/", "/usr/share/", "/lib/firmware/", "/lib/modules/")


def openssl(*arguments, stdin=b""):
    done = subprocess.run(["openssl", *map(str, arguments)], input=stdin, capture_output=True)
    if done.returncode:
        raise ValueError(f"openssl: {done.stderr.decode(errors='replace').strip()}")
    return done.stdout


def ensure_key(key):
    """Makes the private key unless it exists, and returns its modulus: the value of KOVRA_UPDATE_KEY."""
    if not key.exists():
        openssl("genrsa", "-F4", "-out", key, 2048)
    return openssl("rsa", "-in", key, "-noout", "-modulus").decode().strip().removeprefix("Modulus=")


def system_files(tree):
    """The contents, by their path on a running system, of those files below `tree` that updates carry."""
    sources = {f"/{source.relative_to(tree)}": source for source in sorted(tree.rglob("*")) if source.is_file()}
    return {path: source.read_bytes() for path, source in sources.items()
            if path in ALLOWED_FILES or path.startswith(ALLOWED_FOLDERS)}


def manifest(files, version, notes="", drivers=()):
    lines = ["kovra-system 1", f"version {version}", f"date {date.today()}"]
    if notes:
        lines.append(f"notes {notes}")
    lines += [f"driver {name} {description}" for name, description in drivers]
    lines += [f"file {hashlib.sha256(content).hexdigest()} {len(content)} {path}" for path, content in files.items()]

    # A machine would refuse the whole update for any of these.
    faulty = [line for line in lines if "\n" in line or line != line.strip()] + [path for path in files if ".." in path]
    if faulty:
        raise ValueError(f"a manifest cannot hold {faulty[0]!r}")
    return "".join(f"{line}\n" for line in lines).encode()


def repository(files, key, version, **details):
    """The repository's contents by their path below its address. The manifest comes after the files that it names."""
    text = manifest(files, version, **details)
    return {
        **{f"system/files{path}": content for path, content in files.items()},
        "system/manifest": text,
        "system/manifest.sig": openssl("dgst", "-sha256", "-sign", key, stdin=text),
    }


def sign(options):
    files = system_files(options.tree)
    if not files:
        raise ValueError(f"there are no system files in {options.tree}")

    contents = repository(files, options.key, options.version, notes=options.notes, drivers=options.driver)
    for path, content in contents.items():
        target = options.repository / path
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(content)
    print(f"Signed version {options.version} with {len(files)} files in {options.repository}")


def main():
    parser = argparse.ArgumentParser(prog="python3 -m tools.publish_update", description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(required=True)

    command = commands.add_parser("key", help="make a private key unless it exists, and print KOVRA_UPDATE_KEY")
    command.add_argument("key", type=Path)
    command.set_defaults(run=lambda options: print(ensure_key(options.key)))

    command = commands.add_parser("sign", help="write a repository")
    command.add_argument("key", type=Path)
    command.add_argument("version")
    command.add_argument("tree", type=Path, help="the system's files, such as build/root")
    command.add_argument("repository", type=Path, help="the folder that the web server serves")
    command.add_argument("--notes", default="", help="one line that `kovra-update check` shows")
    command.add_argument("--driver", nargs=2, action="append", default=[], metavar=("NAME", "DESCRIPTION"))
    command.set_defaults(run=sign)

    options = parser.parse_args()
    try:
        options.run(options)
    except (OSError, ValueError) as error:
        sys.exit(str(error))


if __name__ == "__main__":
    main()
