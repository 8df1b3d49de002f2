#!/usr/bin/env python3
"""A network link on the loopback: an SFTP server behind a fixed delay, with a count of the
requests in flight.

Listens on 127.0.0.1:PORT. Each connection gets an sftp-server of its own (spoken directly
over the socket, no SSH: sshfs -o directport=PORT), and every chunk that crosses, in either
direction, is held DELAY ms before it is passed on, in the order it came. The link has no
bandwidth limit of its own; the delay is the whole model.

SFTP runs in the clear here, so the proxy reads the packet headers as they pass: a request
counts as in flight from the moment the client sends it until its answer reaches the client.
When a connection closes, its record goes to STATS_DIR/conn-<n>.json: the wall-clock time of
every change of the number in flight, of the first file opened, and the requests made, by
type.
"""

import argparse
import asyncio
import json
import os
import struct
import time

REQUEST_NAMES = {
    3: "open", 4: "close", 5: "read", 6: "write", 7: "lstat", 8: "fstat", 9: "setstat",
    10: "fsetstat", 11: "opendir", 12: "readdir", 13: "remove", 14: "mkdir", 15: "rmdir",
    16: "realpath", 17: "stat", 18: "rename", 19: "readlink", 20: "symlink", 200: "extended",
}
INIT, VERSION = 1, 2
HEADER = 9  # length (4), type (1), request id or version (4)


class PacketHeaders:
    """Calls on_packet(type) for every SFTP packet in a byte stream fed in pieces."""

    def __init__(self, on_packet):
        self.on_packet = on_packet
        self.header = b""
        self.skip = 0

    def feed(self, data):
        at = 0
        while at < len(data):
            if self.skip:
                step = min(self.skip, len(data) - at)
                self.skip -= step
                at += step
                continue
            need = HEADER - len(self.header)
            self.header += data[at:at + need]
            at += min(need, len(data) - at)
            if len(self.header) < HEADER:
                return
            length, kind = struct.unpack(">IB", self.header[:5])
            self.header = b""
            self.skip = max(0, 4 + length - HEADER)
            self.on_packet(kind)


class InFlight:
    """The requests of one connection, as the client sees them."""

    def __init__(self):
        self.now = 0
        self.changes = []  # [wall time, requests in flight]
        self.requests = {}
        self.first_open = None

    def sent(self, kind):
        if kind == INIT:
            return
        name = REQUEST_NAMES.get(kind, str(kind))
        if name == "open" and self.first_open is None:
            self.first_open = time.time()
        self.requests[name] = self.requests.get(name, 0) + 1
        self.now += 1
        self.changes.append([time.time(), self.now])

    def answered(self, kind):
        if kind == VERSION:
            return
        self.now -= 1
        self.changes.append([time.time(), self.now])


async def delayed_pipe(reader, write, close, delay, on_taken=None, on_given=None):
    """Passes what `reader` gives to `write`, each chunk `delay` seconds after it came;
    `on_taken` sees each chunk as it comes, `on_given` as it is passed on."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def take():
        while True:
            data = await reader.read(256 * 1024)
            queue.put_nowait((loop.time() + delay, data))
            if data and on_taken:
                on_taken(data)
            if not data:
                return

    async def give():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                await close()
                return
            if on_given:
                on_given(data)
            await write(data)

    await asyncio.gather(take(), give())


class Proxy:
    def __init__(self, delay, server, stats_dir):
        self.delay = delay
        self.server = server
        self.stats_dir = stats_dir
        self.connections = 0

    async def serve(self, client_reader, client_writer):
        self.connections += 1
        number = self.connections
        sftp = await asyncio.create_subprocess_exec(
            self.server, stdin=asyncio.subprocess.PIPE, stdout=asyncio.subprocess.PIPE)
        flight = InFlight()
        sent = PacketHeaders(flight.sent)
        answered = PacketHeaders(flight.answered)

        async def to_server(data):
            sftp.stdin.write(data)
            await sftp.stdin.drain()

        async def server_done():
            sftp.stdin.close()

        async def to_client(data):
            client_writer.write(data)
            await client_writer.drain()

        async def client_done():
            client_writer.close()

        try:
            await asyncio.gather(
                delayed_pipe(client_reader, to_server, server_done, self.delay, on_taken=sent.feed),
                delayed_pipe(sftp.stdout, to_client, client_done, self.delay, on_given=answered.feed))
        except (ConnectionError, BrokenPipeError):
            pass
        finally:
            if sftp.returncode is None:
                sftp.kill()
            await sftp.wait()
            self.save(number, flight)

    def save(self, number, flight):
        if not self.stats_dir:
            return
        path = os.path.join(self.stats_dir, f"conn-{number}.json")
        with open(path + ".tmp", "w") as out:
            json.dump({"requests": flight.requests, "first_open": flight.first_open,
                       "changes": flight.changes}, out)
        os.replace(path + ".tmp", path)


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--delay-ms", type=float, required=True, help="each way")
    parser.add_argument("--server", default="/usr/lib/openssh/sftp-server")
    parser.add_argument("--stats-dir", default="")
    args = parser.parse_args()
    proxy = Proxy(args.delay_ms / 1000.0, args.server, args.stats_dir)
    listener = await asyncio.start_server(proxy.serve, "127.0.0.1", args.port)
    async with listener:
        await listener.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
