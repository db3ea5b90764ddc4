#!/usr/bin/python3
"""Answers installs with everything that is no right answer and wants nothing to come of it.

    MOS_BIN=build/release/mos tests/hostile_network.py [--share N/M] [--kind NAME]

An install of two packages asks for lists of versions, for their metadata and for archives. Each time
one of these replies is spoilt: cut at every byte in three framings, dripped, doubled, with every
status, with lengths that are none, endless, redirected, or never sent. Each run has to end by itself
within the program's time-outs, with success or with one error and a status of its own, within bounded
memory, and without a wrong byte under a name with a checksum. Then the server is mended, and a plain
install has to make everything right and to leave nothing in `temp`. Uploads with a token are
redirected to another server, which must not see it.

A reply about versions or metadata that breaks off counts as far as it came, so that an install can
end well with fewer packages; `update` has to find the others. `--share 1/10` takes every tenth case
of each kind only, beginning with the first, and no silent servers, for which one has to wait.
"""

import argparse
import collections
import concurrent.futures
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
from dataclasses import dataclass
from pathlib import Path
from typing import Callable

from fault_injection import outcome  # isort: skip  (sets the path)
from rounds import report_group  # isort: skip
from harness import Room, archive, sha256  # isort: skip
from harness.raw_server import RawServer  # isort: skip
from harness.room import Result, tree_of  # isort: skip
from harness.system import program  # isort: skip

ENDLESS = 256 * 1024 * 1024
MEMORY = 192 * 1024 * 1024
TIME_LIMIT = 150  # some runs wait for 30 s three times
TOKEN = "t0ken-that-nobody-else-may-see"

BASE = "/api/v1/packages"
CONTENTS = {
    name: archive({"moss.toml": f'[package]\nname = "{name}"\n', "src/main.moss": name * 40})
    for name in ("web", "json")
}
METADATA = '{{"name":"{}","version":"1.0.0","checksum":"{}","dependencies":[{}]}}'
GOOD = {
    f"{BASE}/web/versions": b'["1.0.0"]',
    f"{BASE}/json/versions": b'["1.0.0"]',
    f"{BASE}/web/1.0.0": METADATA.format(
        "web", sha256(CONTENTS["web"]), '{"name":"json","constraint":"^1.0"}'
    ).encode(),
    f"{BASE}/json/1.0.0": METADATA.format("json", sha256(CONTENTS["json"]), "").encode(),
    f"{BASE}/web/1.0.0/download": CONTENTS["web"],
    f"{BASE}/json/1.0.0/download": CONTENTS["json"],
}
SPOILT = [f"{BASE}/web/versions", f"{BASE}/web/1.0.0", f"{BASE}/web/1.0.0/download"]
PUBLISH = f"{BASE}/publish"


class HostileServer(RawServer):
    """Answers rightly but for the target that is spoilt."""

    def __init__(self):
        super().__init__()
        self.spoilt = {}  # {target: what answers it, which says whether the connection stays open}
        self.other = None  # another server, for redirects

    def answer(self, stream, request):
        self.requests.append(request)
        target = request.split(b" ")[1].decode("utf-8", "surrogateescape")
        if target in self.spoilt:
            return self.spoilt[target](stream, GOOD.get(target, b"{}"), self)
        if target not in GOOD:
            stream.sendall(framed(b"{}", "length", 404))
        else:
            stream.sendall(framed(GOOD[target], "length"))
        return True


def framed(body, framing, status=200, *lines):
    """A whole reply: its length "length" or "chunked", or ended by the connection's end."""
    head = [f"HTTP/1.1 {status} Status", *lines]
    if framing == "length":
        head.append(f"Content-Length: {len(body)}")
    elif framing == "chunked":
        head.append("Transfer-Encoding: chunked")
        half = len(body) // 2
        pieces = [piece for piece in (body[:half], body[half:]) if piece]
        body = b"".join(b"%x\r\n%s\r\n" % (len(piece), piece) for piece in pieces) + b"0\r\n\r\n"
    else:
        head.append("Connection: close")
    return "\r\n".join(head).encode() + b"\r\n\r\n" + body


FRAMINGS = ["length", "chunked", "close"]


# --- What is done to a reply: each returns [(label, what answers)] for the right body -------------


def closing(data):
    """Sends these bytes and closes the connection."""

    def answer(stream, _body, _server):
        stream.sendall(data)
        return False

    return answer


def cut(body):
    """Every beginning of the reply, the whole one not included."""
    return [
        (f"{framing} {length}", closing(framed(body, framing)[:length]))
        for framing in FRAMINGS
        for length in range(len(framed(body, framing)))
    ]


def dripped(body):
    def drip(framing):
        def answer(stream, _body, server):
            for byte in framed(body, framing):
                stream.sendall(bytes([byte]))
                server.ended.wait(0.001)
            return framing != "close"

        return answer

    return [(framing, drip(framing)) for framing in FRAMINGS]


def doubled(body):
    def repeated(data):
        def answer(stream, _body, _server):
            stream.sendall(data)
            return True

        return answer

    # In one piece: what comes later, when the next request is on its way, is its reply.
    whole = framed(body, "length")
    head, _, rest = whole.partition(b"\r\n\r\n")
    lines = head.split(b"\r\n")
    return [
        *(
            (f"{framing}, {times} times", repeated(framed(body, framing) * times))
            for framing in FRAMINGS[:2]
            for times in (2, 1000)
        ),
        ("body", closing(whole + body)),
        ("body, and its length", closing(framed(body + body, "length"))),
        ("head", closing(head + b"\r\n\r\n" + whole)),
        ("lines", closing(b"\r\n".join(lines + lines[1:]) + b"\r\n\r\n" + rest)),
    ]


def statuses(body):
    def answer_with(data):
        def answer(stream, _body, _server):
            stream.sendall(data)
            return True

        return answer

    # Without a final reply after them, the connection ends: nothing else can be told of 1xx.
    return [
        (str(code), (closing if code < 200 else answer_with)(framed(body, "length", code)))
        for code in range(100, 600)
    ]


def strange_status_lines(body):
    rest = framed(body, "length").partition(b"\r\n")[2]
    lines = ["HTTP/1.1 2000 x", "HTTP/1.1 0 x", "HTTP/1.1 -200 x", "HTTP/1.1 200", "HTTP/9.9 200 x",
             "HTTP/2 200", "HTTP/0.9 200 x", "HTTP/1.0 200 x", "HTTP/1.1 20", "ICY 200 OK", "200 OK",
             "", "\0\0\0\0", "SSH-2.0-x", "HTTP/1.1 200 " + "x" * 100_000]
    return [(line[:20], closing(line.encode() + b"\r\n" + rest)) for line in lines]


def lengths(body):
    size = len(body)

    def with_lines(*lines, data=body):
        return closing("\r\n".join(["HTTP/1.1 200 OK", *lines]).encode() + b"\r\n\r\n" + data)

    values = [0, 1, size - 1, size + 1, size + 1000, -1, -size, 2**31 - 1, 2**31, 2**32, 2**32 + size,
              2**63 - 1, 2**63, 2**64, 2**64 + size, 10**30, "9" * 5000]
    texts = ["", "abc", f"+{size}", f"0x{size:x}", f"{size}.0", f"{size} {size}", f"{size}, {size}",
             f"{size},{size + 1}", f"{size}abc", f"\0{size}"]
    found = [(str(value)[:24], with_lines(f"Content-Length: {value}")) for value in values + texts]
    pairs = [(size, size), (size, size - 1), (size - 1, size), (size, size + 9), (0, size), (size, -1)]
    found += [
        (f"{one} and {two}", with_lines(f"Content-Length: {one}", f"Content-Length: {two}"))
        for one, two in pairs
    ]
    chunked = framed(body, "chunked").partition(b"\r\n\r\n")[2]
    found += [
        ("chunked and a length", with_lines("Transfer-Encoding: chunked", f"Content-Length: {size}",
                                            data=chunked)),
        ("a length and chunked", with_lines("Content-Length: 5", "Transfer-Encoding: chunked",
                                            data=chunked)),
        ("chunked twice", with_lines("Transfer-Encoding: chunked, chunked", data=chunked)),
        ("unknown coding", with_lines("Transfer-Encoding: tomorrow", data=body)),
        ("compressed", with_lines("Content-Encoding: gzip", f"Content-Length: {size}")),
    ]
    sizes = ["-1", "zz", "", " ", "0x10", "ffffffff", "7fffffffffffffff", "ffffffffffffffff",
             "1" + "0" * 40, f"{size:x}{size:x}", f"{size + 1:x}", f"{size - 1:x}", f"{size:x};x=y",
             f"{size:x};" + "x" * 100_000]
    return found + [
        (f"chunk of {text[:20]!r}", with_lines(
            "Transfer-Encoding: chunked",
            data=text.encode() + b"\r\n" + body + b"\r\n0\r\n\r\n"))
        for text in sizes
    ]


def endless(body):
    def forever(begin, piece, amount=ENDLESS):
        repeated = piece * max(1, 65536 // len(piece))

        def answer(stream, _body, _server):
            stream.sendall(begin)
            sent = 0
            while sent < amount:
                stream.sendall(repeated)
                sent += len(repeated)
            return False

        return answer

    head = b"HTTP/1.1 200 OK\r\n"
    chunked = head + b"Transfer-Encoding: chunked\r\n\r\n"
    return [
        ("header line", forever(head + b"X-More: ", b"x")),
        ("header lines", forever(head, b"X-More: " + b"x" * 500 + b"\r\n")),
        ("short header lines", forever(head, b"X: y\r\n")),
        ("cookies", forever(head, b"Set-Cookie: a=" + b"x" * 100 + b"\r\n")),
        ("folded header line", forever(head + b"X-More: y\r\n", b" " + b"x" * 100 + b"\r\n")),
        ("status line", forever(b"HTTP/1.1 200 ", b"x")),
        ("announcements", forever(b"", b"HTTP/1.1 100 Continue\r\n\r\n")),
        ("early hints", forever(b"", b"HTTP/1.1 103 Hints\r\nLink: <x>\r\n\r\n")),
        ("no line ends", forever(b"", b"x")),
        ("body until the end", forever(head + b"\r\n" + body, b"x")),
        ("body with a length", forever(head + b"Content-Length: 9000000000000000\r\n\r\n", b"[")),
        ("body of an error", forever(b"HTTP/1.1 500 No\r\n\r\n", b"x")),
        ("body of a redirect", forever(b"HTTP/1.1 302 Go\r\nLocation: /x\r\n\r\n", b"x")),
        ("chunks", forever(chunked, b"100\r\n" + b'"' * 256 + b"\r\n")),
        # Each is a piece that is written by itself.
        ("tiny chunks", forever(chunked, b"1\r\n,\r\n", ENDLESS // 64)),
        ("chunk size", forever(chunked, b"0")),
        ("chunk extension", forever(chunked + b"1;", b"x")),
        ("trailers", forever(chunked + b"0\r\n", b"X-More: " + b"x" * 500 + b"\r\n")),
    ]


LOCATIONS = ["", " ", "/", "?", "#x", "javascript:alert(1)", "data:text/plain,x", "gopher://127.0.0.1/",
             "file:///etc/passwd", "file:///etc/hostname", "FILE:///etc/passwd", "ldap://127.0.0.1/",
             "dict://127.0.0.1:1/x", "scp://127.0.0.1/x", "http://", "http:///x", "http://:80/",
             "http://127.0.0.1:0/", "http://127.0.0.1:99999/", "http://[::1", "//", "///x", "\\\\x\\y",
             "http://127.0.0.1:1/" + "x" * 3000, "http://" + "x" * 300 + "/", "http:x", "\u00e4\u00f6"]


def redirects(_body):
    def to(code, place):
        def answer(stream, _body, server):
            location = place(server).encode()
            line = b"HTTP/1.1 %d Go\r\nLocation: %s\r\nContent-Length: 0\r\n\r\n" % (code, location)
            stream.sendall(line)
            return True

        return answer

    def fixed(location):
        return lambda _server: location

    found = []
    for code in (301, 302, 303, 307, 308):
        found += [(f"{code} {text[:24]}", to(code, fixed(text))) for text in LOCATIONS]
        found += [
            (f"{code} to itself", to(code, lambda server: server.requests[-1].split(b" ")[1].decode())),
            (f"{code} ftp", to(code, lambda server: f"ftp://127.0.0.1:{server.other.port}/x")),
            (f"{code} another port", to(code, lambda server: server.other.url + "/nothing")),
            (f"{code} another name", to(code, lambda server: f"http://localhost:{server.port}/x")),
            (f"{code} with a user", to(code, lambda server: f"http://a:b@127.0.0.1:{server.port}/x")),
            (f"{code} longer and longer", to(code, longer)),
            (f"{code} to and fro", to(code, to_and_fro)),
        ]
    return found


def longer(server):
    return server.requests[-1].split(b" ")[1].decode() + "/."


def to_and_fro(server):
    """The other server sends back what this one sends to it."""
    target = server.requests[-1].split(b" ")[1].decode()
    server.other.redirect("GET", target, 302, server.url + target)
    return server.other.url + target


def silent(body):
    def stop_after(data):
        def answer(stream, _body, server):
            stream.sendall(data)
            server.ended.wait()
            return False

        return answer

    whole = framed(body, "length")
    chunked = framed(body, "chunked")
    return [
        ("from the beginning", stop_after(b"")),
        ("in the status line", stop_after(whole[:9])),
        ("in the header", stop_after(whole[:25])),
        ("after the header", stop_after(whole[: whole.index(b"\r\n\r\n") + 4])),
        ("in the body", stop_after(whole[:-5])),
        ("in a chunk", stop_after(chunked[:-9])),
        ("before the last chunk", stop_after(chunked[:-5])),
        ("after an announcement", stop_after(b"HTTP/1.1 100 Continue\r\n\r\n")),
    ]


@dataclass
class Kind:
    make: Callable
    threads: int = 2


KINDS = {
    "cut": Kind(cut),
    "dripped": Kind(dripped),
    "doubled": Kind(doubled),
    "status": Kind(statuses),
    "status line": Kind(strange_status_lines),
    "length": Kind(lengths),
    "endless": Kind(endless),
    "redirected": Kind(redirects),
    "silent": Kind(silent, threads=24),
}


# --- Runs -----------------------------------------------------------------------------------------


def run_measured(room, *words):
    """Runs the program; returns (result, the most memory it was seen to have in bytes)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(
            [*program(), *words],
            cwd=room.dir,
            env=room.env,
            stdin=subprocess.DEVNULL,
            stdout=out,
            stderr=err,
        )
        end = time.monotonic() + TIME_LIMIT
        memory = 0
        while process.poll() is None:
            # What the system tells of ended children counts this script's own memory as theirs.
            memory = max(memory, most_memory(process.pid))
            if time.monotonic() > end:
                process.kill()
            time.sleep(0.002)
        out.seek(0)
        err.seek(0)
        return Result(process.returncode, out.read(), err.read()), memory


def most_memory(process):
    """The most memory that a running program ever had in bytes; 0 when it has ended."""
    try:
        status = Path(f"/proc/{process}/status").read_text(encoding="ascii")
    except OSError:
        return 0
    match = re.search(r"^VmHWM:\s+(\d+) kB$", status, re.MULTILINE)
    # Before it has become the program it is still this script.
    is_program = status.startswith(f"Name:\t{Path(program()[-1]).name[:15]}\n")
    return int(match[1]) * 1024 if match and is_program else 0


def new_room(folder, server):
    room = Room(folder)
    room.env["MOS_REGISTRY"] = server.url
    # A token that an install has no use for.
    room.env["MOS_TOKEN"] = TOKEN
    room.manifest({"web": "^1.0"})
    return room


def right_tree():
    """The project after an install from a good server, whose address is taken out."""
    with HostileServer() as server, tempfile.TemporaryDirectory() as folder:
        room = new_room(folder, server)
        result = room.run("install")
        if result.code != 0:
            raise SystemExit(f"an install from a good server fails: {result.all}")
        return without_address(room, server)


def without_address(room, server):
    return {
        name: data and data.replace(server.url.encode(), b"URL") for name, data in room.tree().items()
    }


def wrong_bytes(room):
    """What lies under the name of an archive or a package and is not that."""
    wrong = []
    for name, data in CONTENTS.items():
        cached = room.cached(name, "1.0.0")
        if cached.exists() and cached.read_bytes() != data:
            wrong.append(f"cached {name}")
        place = room.path(f"packages/{name}")
        files = {"moss.toml": f'[package]\nname = "{name}"\n'.encode(), "src/": None,
                 "src/main.moss": (name * 40).encode()}
        if place.exists() and tree_of(place) != files:
            wrong.append(f"package {name}")
    return wrong


def one_case(label, target, answer, expected):
    """Returns (class, complaint, memory)."""
    with HostileServer() as server, HostileServer() as other:
        with tempfile.TemporaryDirectory(prefix="mos-hostile-") as folder:
            server.other = other
            room = new_room(folder, server)
            server.spoilt[target] = answer
            result, memory = run_measured(room, "install")
            kind, complaint = outcome(result)
            if memory > MEMORY:
                complaint = complaint or f"{memory >> 20} MiB of memory"
            if complaint is None and (wrong := wrong_bytes(room)):
                complaint = f"wrong: {wrong}"
            if complaint is None and any(TOKEN.encode() in text for text in server.requests + other.requests):
                complaint = "an install sends the token"
            server.spoilt.clear()
            if complaint is None:
                complaint, was_short = after_mending(room, server, expected)
                if was_short:
                    kind = "short"
                if was_short and (kind == "error" or target.endswith("/download")):
                    complaint = complaint or "fewer packages although nothing was lost"
            if complaint:
                complaint = f"{label}: {complaint}\n    {result.all}"
            return kind, complaint, memory


def after_mending(room, server, expected):
    """(what is wrong after a plain install from a good server, whether packages were missing)"""
    again = room.run("install")
    if again.code != 0:
        return f"the install after it: {again.all}", False
    short = not room.exists("packages/json")
    if short:
        updated = room.run("update")
        if updated.code != 0:
            return f"the update after it: {updated.all}", True
    left = sorted(tree_of(room.home / "temp")) if (room.home / "temp").exists() else []
    if left:
        return f"left in temp: {left}", short
    found = without_address(room, server)
    if short or found == expected:
        names = {name for name in {*found, *expected} if found.get(name) != expected.get(name)}
        return (f"another tree: {sorted(names)}" if names else None), short
    # A metadata reply that was cut may have lost its checksum, which the lock file then lacks.
    room.run("update")
    found = without_address(room, server)
    return (None if found == expected else f"another tree: {sorted(found)}"), True


def token_cases():
    """[(label, status, where to)]: redirects of an upload, which carries a token."""
    def other(server):
        return server.other.url + PUBLISH

    places = {
        "another port": other,
        "another port, then back": lambda server: server.other.url + "/back",
        "another name": lambda server: f"http://localhost:{server.other.port}{PUBLISH}",
        "another scheme": lambda server: f"ftp://127.0.0.1:{server.other.port}/x",
        "https": lambda server: f"https://127.0.0.1:{server.other.port}/x",
        "with a user": lambda server: f"http://user:pass@127.0.0.1:{server.other.port}{PUBLISH}",
        "this host as a user": lambda server: f"http://{server.authority}@127.0.0.1:{server.other.port}/x",
    }
    return [
        (f"{code} {name}", code, place)
        for code in (301, 302, 303, 307, 308)
        for name, place in places.items()
    ]


def one_upload(label, code, place):
    """Publishes to a server that redirects; returns (class, complaint, memory)."""
    with HostileServer() as server, HostileServer() as other:
        with tempfile.TemporaryDirectory(prefix="mos-hostile-") as folder:
            server.other = other
            room = new_room(folder, server)
            room.write("src/main.moss", "x")
            location = place(server)
            other.spoilt["/back"] = closing(
                f"HTTP/1.1 307 Go\r\nLocation: {server.url}/end\r\nContent-Length: 0\r\n\r\n".encode()
            )
            server.spoilt[PUBLISH] = closing(
                f"HTTP/1.1 {code} Go\r\nLocation: {location}\r\nContent-Length: 0\r\n\r\n".encode()
            )
            result, memory = run_measured(room, "publish")
            kind, complaint = outcome(result)
            if any(TOKEN.encode() in request for request in other.requests):
                complaint = "the other server got the token"
            if any(TOKEN.encode() in request for request in server.requests[1:]):
                complaint = "the token came back"
            if TOKEN in result.out + result.err:
                complaint = "the token is printed"
            return kind, complaint and f"{label}: {complaint}\n    {result.all}", memory


# --- All of it ------------------------------------------------------------------------------------


def cases_of(kind):
    """[(label, target, what answers)]"""
    return [
        (f"{kind}, {target.removeprefix(BASE)}, {label}", target, answer)
        for target in SPOILT
        for label, answer in KINDS[kind].make(GOOD[target])
    ]


def run_kind(kind, share, expected):
    """[(class, complaint, memory)]"""
    if kind == "token":
        cases, run, threads = token_cases(), one_upload, 2
    else:
        cases, threads = cases_of(kind), KINDS[kind].threads
        def run(label, target, answer):
            return one_case(label, target, answer, expected)

    with concurrent.futures.ThreadPoolExecutor(threads) as pool:
        return list(pool.map(lambda case: run(*case), cases[share[0] - 1 :: share[1]]))


def main():
    parser = argparse.ArgumentParser(description="Answers installs with what is no right answer.")
    parser.add_argument("--share", default="1/1", metavar="N/M", help="the Nth of every M cases")
    parser.add_argument("--kind", choices=[*KINDS, "token"], action="append", help="only this one")
    parser.add_argument("--junitxml", metavar="FILE", help="write a JUnit report")
    options = parser.parse_args()
    share = [int(number) for number in options.share.split("/")]
    expected = right_tree()
    suite = ElementTree.Element("testsuite", name="hostile_network")
    print(
        f"{'kind':12} {'runs':>6} {'success':>8} {'short':>6} {'error':>6} {'unexpected':>11}"
        f" {'MiB':>4} {'bad':>4}"
    )
    bad = 0
    quick = [kind for kind in KINDS if kind != "silent"]
    for kind in options.kind or [*(KINDS if share[1] == 1 else quick), "token"]:
        results = run_kind(kind, share, expected)
        counts = collections.Counter(group for group, complaint, _ in results if not complaint)
        complaints = [complaint for _, complaint, _ in results if complaint]
        most = max((memory for _, _, memory in results), default=0) >> 20
        figures = (
            f"{kind:12} {len(results):6} {counts['success']:8} {counts['short']:6} {counts['error']:6}"
            f" {counts['unexpected error']:11} {most:4}"
        )
        bad += report_group(suite, kind, figures, complaints)
    if options.junitxml:
        ElementTree.ElementTree(suite).write(options.junitxml, encoding="utf-8")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
