"""QZSERVE under slow and stalled clients: 64 connections that send half a
request (or nothing) hold no worker, and a request beside them is
answered at once; a head trickled a line at a time, or a body that stops,
is cut off; connections beyond the cap from one address are refused; a
client rewritten while it is viewed is shown as one whole write or the
other; SIGTERM stops the server within two seconds whatever its
connections do, with a print hanging on its printer, and its work folder
goes with it. Arguments: the build's bin folder."""

import http.client
import json
import os
import shutil
import signal
import socket
import sys
import threading
import time
import unittest

import serve_support as support

BIN = sys.argv.pop(1)

# What the server holds to (qzserve/connection_hub.h).
HEAD_TIME = 10
PER_ADDRESS = 128


def write_client(archive, sample, base):
    written = support.run(BIN, "QZMAIN", "write", os.path.join(support.SAMPLES, sample), "--base",
                          os.path.join(archive, base))
    assert written.returncode == 0, written.stderr


def stalled(port, count, start=b""):
    """`count` connections that sent `start` and nothing more."""
    sockets = []
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", port), timeout=60)
        if start:
            s.sendall(start)
        sockets.append(s)
    return sockets


def closed_after(s, seconds, trickle=None):
    """What the server sent before it closed `s`, or None when it kept it
    open `seconds`; `trickle` sent every two seconds meanwhile."""
    s.settimeout(2)
    got = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            piece = s.recv(4096)
            if not piece:
                return got
            got += piece
        except socket.timeout:
            if trickle:
                try:
                    s.sendall(trickle)
                except OSError:
                    return got
        except OSError:
            return got
    return None


def running(pid):
    """Whether process `pid` runs (a zombie has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


class ServeSlowClients(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = support.new_tmp()
        cls.archive = os.path.join(cls.tmp, "archive")
        os.makedirs(cls.archive)
        write_client(cls.archive, "quill.json", "QUILL")
        write_client(cls.archive, "quill.json", "TURNING")
        cls.devices = os.path.join(cls.tmp, "devices.json")
        cls.hanging = os.path.join(cls.tmp, "hanging.pid")
        with open(cls.devices, "w") as f:
            json.dump({"PIPE:": "|cat >/dev/null", "HANGS:": "|echo $$ >%s; exec sleep 120" % cls.hanging}, f)
        cls.server = support.Server(BIN, cls.archive, cls.devices, cls.tmp)
        cls.host = "127.0.0.1:%d" % cls.server.port
        # While a client is rewritten, the server says on standard error
        # each time it waits for the write: read as it comes, so that a
        # full pipe never stops it.
        threading.Thread(target=lambda: [None for _ in cls.server.process.stderr], daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        if cls.server.process.poll() is None:
            cls.server.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def get(self, target, port=None):
        connection = http.client.HTTPConnection("127.0.0.1", port or self.server.port, timeout=120)
        connection.request("GET", target, headers={"Host": "127.0.0.1:%d" % (port or self.server.port)})
        answer = connection.getresponse()
        body = answer.read()
        connection.close()
        return answer.status, body

    def test_a_stalled_connections_hold_no_worker(self):
        targets = ("/", "/clients/QUILL/", "/clients/QUILL/dump.json")
        for target in targets:
            self.assertEqual(self.get(target)[0], 200)  # made once, kept
        head = ("GET / HTTP/1.1\r\nHost: %s\r\nX-Slow: 1\r\n" % self.host).encode()
        body = ("POST /clients/QUILL/print HTTP/1.1\r\nHost: %s\r\nContent-Length: 200\r\n\r\ntoken=" %
                self.host).encode()
        sockets = stalled(self.server.port, 24, head) + stalled(self.server.port, 24) + \
            stalled(self.server.port, 16, body)
        try:
            time.sleep(0.5)
            for target in targets:
                with self.subTest(target=target):
                    started = time.monotonic()
                    status, _ = self.get(target)
                    self.assertEqual(status, 200)
                    self.assertLess(time.monotonic() - started, 1.0)
        finally:
            for s in sockets:
                s.close()

    def test_b_slow_heads_and_bodies_are_cut_off(self):
        head = stalled(self.server.port, 1, ("GET / HTTP/1.1\r\nHost: %s\r\n" % self.host).encode())[0]
        body = stalled(self.server.port, 1, ("POST /clients/QUILL/print HTTP/1.1\r\nHost: %s\r\n"
                                             "Content-Length: 50\r\n\r\ntoken=" % self.host).encode())[0]
        silent = stalled(self.server.port, 1)[0]
        results = {}
        cases = {"head": (head, b"X-More: 1\r\n"), "body": (body, None), "silent": (silent, None)}

        def watch(name):
            s, trickle = cases[name]
            results[name] = closed_after(s, 3 * HEAD_TIME, trickle)

        started = time.monotonic()
        threads = [threading.Thread(target=watch, args=(name,)) for name in cases]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for name in cases:
            with self.subTest(name=name):
                self.assertIsNotNone(results[name], "kept open")
                if name != "silent":
                    self.assertTrue(results[name].startswith(b"HTTP/1.1 408"), results[name])
                cases[name][0].close()
        self.assertLess(time.monotonic() - started, 2.5 * HEAD_TIME)
        self.assertEqual(self.get("/")[0], 200)

    def test_b_a_request_then_a_closed_side_is_answered(self):
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=60) as s:
            s.sendall(("GET /clients/NOBODY/ HTTP/1.1\r\nHost: %s\r\n\r\n" % self.host).encode())
            s.shutdown(socket.SHUT_WR)
            self.assertTrue(s.recv(4096).startswith(b"HTTP/1.1 404"))

    def test_c_connections_beyond_the_cap_are_refused(self):
        sockets = stalled(self.server.port, PER_ADDRESS + 8)
        try:
            refused = 0
            for s in sockets[-16:]:
                s.settimeout(5)
                try:
                    said = s.recv(4096)
                except socket.timeout:
                    said = None
                except OSError:
                    said = b""
                if said is not None and (said == b"" or said.startswith(b"HTTP/1.1 503")):
                    refused += 1
            self.assertGreaterEqual(refused, 8)
        finally:
            for s in sockets:
                s.close()
        time.sleep(0.5)
        self.assertEqual(self.get("/")[0], 200)

    def test_d_a_client_rewritten_while_viewed_is_one_write(self):
        versions = []
        for sample in ("altmin.json", "quill.json"):
            write_client(self.archive, sample, "TURNING")
            status, dump = self.get("/clients/TURNING/dump.json")
            self.assertEqual(status, 200)
            versions.append(dump)
        self.assertNotEqual(versions[0], versions[1])
        stop = threading.Event()

        def rewrite():
            while not stop.is_set():
                for sample in ("altmin.json", "quill.json"):
                    write_client(self.archive, sample, "TURNING")

        writer = threading.Thread(target=rewrite)
        writer.start()
        answers = []
        try:
            end = time.monotonic() + 8
            while time.monotonic() < end:
                answers.append(self.get("/clients/TURNING/dump.json"))
        finally:
            stop.set()
            writer.join()
        self.assertGreater(len(answers), 5)
        mixed = [dump for status, dump in answers if status == 200 and dump not in versions]
        self.assertEqual([status for status, _ in answers if status != 200], [])
        self.assertEqual(len(mixed), 0, "%d of %d answers mixed two writes" % (len(mixed), len(answers)))

    def test_e_sigterm_stops_within_two_seconds(self):
        # A server of its own, with a print hanging on its printer and 64
        # connections stalled around it.
        tmp = os.path.join(self.tmp, "term")
        os.makedirs(tmp)
        server = support.Server(BIN, self.archive, self.devices, tmp)
        host = "127.0.0.1:%d" % server.port
        page = self.get("/clients/QUILL/", server.port)[1].decode()
        token = page.split('name="token" value="')[1].split('"')[0]
        printing = socket.create_connection(("127.0.0.1", server.port), timeout=60)
        form = "token=%s&device=HANGS:&confirm=yes" % token
        printing.sendall(("POST /clients/QUILL/print HTTP/1.1\r\nHost: %s\r\nOrigin: http://%s\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n%s" %
                          (host, host, len(form), form)).encode())
        sockets = stalled(server.port, 32, ("GET / HTTP/1.1\r\nHost: %s\r\n" % host).encode()) + \
            stalled(server.port, 32)
        end = time.monotonic() + 60
        while not os.path.exists(self.hanging) and time.monotonic() < end:
            time.sleep(0.05)
        with open(self.hanging) as f:
            hanging = int(f.read())
        self.assertEqual(len(server.work_folders()), 1)
        started = time.monotonic()
        server.process.send_signal(signal.SIGTERM)
        try:
            status = server.process.wait(timeout=30)
        finally:
            took = time.monotonic() - started
            status, said = server.stop()
            for s in sockets + [printing]:
                s.close()
        self.assertLess(took, 2.0)
        self.assertEqual(status, 0)
        self.assertIn("stopped", said)
        self.assertEqual(server.work_folders(), [])
        # The print's device command went with it.
        end = time.monotonic() + 10
        while running(hanging) and time.monotonic() < end:
            time.sleep(0.05)
        self.assertFalse(running(hanging))

if __name__ == "__main__":
    unittest.main()
