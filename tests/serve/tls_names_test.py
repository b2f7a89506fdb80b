"""QZSERVE over TLS and the names it answers to: `serve --make-cert` makes a
certificate a client can verify for the names given, with the fingerprint
it printed; the server speaks TLS 1.2 and later only, sends
Strict-Transport-Security, keeps no worker for a stalled handshake,
answers its loopback names, the certificate's
and --name's and gives any other Host a bare 421; a print's origin must be
the server's own scheme and name; every answer says no-store; and off the
loopback address it will not start without a certificate and accounts.
Arguments: the build's bin folder."""

import hashlib
import http.client
import os
import re
import shutil
import socket
import ssl
import stat
import sys
import time
import unittest

import serve_support as support

BIN = sys.argv.pop(1)


class ServeTls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = support.new_tmp()
        cls.archive = os.path.join(cls.tmp, "archive")
        os.makedirs(cls.archive)
        for base, sample in (("QUILL", "quill.json"), ("TIPS", "tips.json")):
            written = support.run(BIN, "QZMAIN", "write", os.path.join(support.SAMPLES, sample), "--base",
                                  os.path.join(cls.archive, base))
            assert written.returncode == 0, written.stderr
        cls.home = os.path.join(cls.tmp, "home")
        cls.made = support.run(BIN, "QZMAIN", "serve", "--make-cert", "--name", "archive.office.test", "--name",
                               "127.0.0.1", "--home", cls.home, timeout=60)
        cls.cert = os.path.join(cls.home, "server.crt")
        cls.key = os.path.join(cls.home, "server.key")
        cls.devices = os.path.join(cls.tmp, "devices.json")
        with open(cls.devices, "w") as f:
            f.write('{"PIPE:": "|cat >/dev/null"}')
        cls.server = support.Server(BIN, cls.archive, cls.devices, cls.tmp,
                                    more=["--cert", cls.cert, "--key", cls.key, "--name", "Front.Office.Test"])

    @classmethod
    def tearDownClass(cls):
        status, said = cls.server.stop()
        left = cls.server.work_folders()
        shutil.rmtree(cls.tmp, ignore_errors=True)
        assert status == 0 and left == [], (status, said, left)

    def context(self, verify=False, **versions):
        context = ssl.create_default_context(cafile=self.cert) if verify else ssl._create_unverified_context()
        for name, value in versions.items():
            setattr(context, name, value)
        return context

    def request(self, method, target, host=None, headers=None, body=None, context=None):
        connection = http.client.HTTPSConnection("127.0.0.1", self.server.port, timeout=120,
                                                 context=context or self.context())
        connection.putrequest(method, target, skip_host=True, skip_accept_encoding=True)
        connection.putheader("Host", "127.0.0.1:%d" % self.server.port if host is None else host)
        for key, value in (headers or {}).items():
            connection.putheader(key, value)
        payload = body.encode() if body is not None else None
        if payload is not None:
            connection.putheader("Content-Type", "application/x-www-form-urlencoded")
            connection.putheader("Content-Length", str(len(payload)))
        connection.endheaders(payload)
        answer = connection.getresponse()
        content = answer.read()
        connection.close()
        return answer, content

    def test_made_certificate(self):
        self.assertEqual(self.made.returncode, 0, self.made.stderr)
        said = self.made.stdout.decode()
        printed = re.search(r"SHA-256\s+([0-9A-F:]{95})", said).group(1)
        with open(self.cert) as f:
            der = ssl.PEM_cert_to_DER_cert(f.read())
        self.assertEqual(printed.replace(":", "").lower(), hashlib.sha256(der).hexdigest())
        self.assertEqual(stat.S_IMODE(os.stat(self.home).st_mode), 0o700)
        for path in (self.cert, self.key):
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        # What the server presents verifies against the file for each name
        # given, and for no other.
        for name in ("archive.office.test", "127.0.0.1"):
            with socket.create_connection(("127.0.0.1", self.server.port), timeout=60) as raw:
                with self.context(verify=True).wrap_socket(raw, server_hostname=name) as tls:
                    self.assertEqual(tls.getpeercert(binary_form=True), der)
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=60) as raw:
            with self.assertRaises(ssl.SSLCertVerificationError):
                self.context(verify=True).wrap_socket(raw, server_hostname="elsewhere.test")

    def test_make_cert_refuses(self):
        for arguments, says in [(["--make-cert"], "needs --name HOST"),
                                (["--make-cert", "--name", "a,DNS:evil.test"], "neither a host name nor"),
                                (["--make-cert", "--name", "x", self.archive], "takes no FOLDER")]:
            with self.subTest(arguments=arguments):
                ran = support.run(BIN, "QZMAIN", "serve", *arguments, "--home", os.path.join(self.tmp, "other"),
                                  timeout=60)
                self.assertNotEqual(ran.returncode, 0)
                self.assertIn(says, ran.stderr.decode())
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "other", "server.crt")))

    def test_tls_versions(self):
        old = self.context(minimum_version=ssl.TLSVersion.TLSv1, maximum_version=ssl.TLSVersion.TLSv1_1)
        old.set_ciphers("ALL:@SECLEVEL=0")
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=60) as raw:
            with self.assertRaises(ssl.SSLError):
                old.wrap_socket(raw).do_handshake()
        for version in (ssl.TLSVersion.TLSv1_2, ssl.TLSVersion.TLSv1_3):
            with self.subTest(version=version):
                answer, _ = self.request("GET", "/", context=self.context(minimum_version=version,
                                                                          maximum_version=version))
                self.assertEqual(answer.status, 200)
                self.assertIn("max-age=", answer.getheader("Strict-Transport-Security"))
        # Plain HTTP to the TLS port: no answer in the clear.
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=60) as raw:
            raw.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
            try:
                said = raw.recv(65536)
            except ConnectionResetError:
                said = b""
            self.assertNotIn(b"QUILL", said)

    def test_stalled_handshakes_hold_no_worker(self):
        # 64 connections stalled in the handshake or in a request's head.
        sockets = []
        try:
            for i in range(48):
                s = socket.create_connection(("127.0.0.1", self.server.port), timeout=60)
                if i % 2:
                    s.sendall(b"\x16\x03\x01\x00\x05")  # the start of a hello
                sockets.append(s)
            for _ in range(16):
                s = self.context().wrap_socket(socket.create_connection(("127.0.0.1", self.server.port), timeout=60))
                s.sendall(("GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n" % self.server.port).encode())
                sockets.append(s)
            self.assertEqual(self.request("GET", "/")[0].status, 200)
            started = time.monotonic()
            self.assertEqual(self.request("GET", "/")[0].status, 200)
            self.assertLess(time.monotonic() - started, 1.0)
        finally:
            for s in sockets:
                s.close()

    def test_hosts(self):
        port = self.server.port
        served = ["127.0.0.1:%d" % port, "localhost:%d" % port, "[::1]:%d" % port, "archive.office.test:%d" % port,
                  "ARCHIVE.office.test.:%d" % port, "front.office.test:%d" % port]
        others = ["evil.example:%d" % port, "archive.office.test", "archive.office.test:1", "archive.office.test.evil",
                  "127.0.0.2:%d" % port, "", "front.office.test:%d@evil" % port]
        for host in served:
            with self.subTest(host=host):
                self.assertEqual(self.request("GET", "/", host=host)[0].status, 200)
        for host in others:
            for target in ("/", "/clients/QUILL/", "/clients/QUILL/dump.json"):
                with self.subTest(host=host, target=target):
                    answer, content = self.request("GET", target, host=host)
                    self.assertEqual(answer.status, 421)
                    self.assertEqual(content, b"")
        # No Host at all.
        connection = http.client.HTTPSConnection("127.0.0.1", port, timeout=60, context=self.context())
        connection.putrequest("GET", "/", skip_host=True)
        connection.endheaders()
        self.assertEqual(connection.getresponse().status, 421)

    def test_print_origin_is_the_servers_own(self):
        page = self.request("GET", "/clients/QUILL/")[1].decode()
        token = re.search(r'name="token" value="([0-9a-f]+)"', page).group(1)
        port = self.server.port
        body = "token=%s&device=PIPE:" % token
        for headers, status in [({"Origin": "https://127.0.0.1:%d" % port}, 200),
                                ({"Origin": "https://archive.office.test:%d" % port}, 200),
                                ({"Referer": "https://front.office.test:%d/clients/QUILL/" % port}, 200),
                                ({"Origin": "http://127.0.0.1:%d" % port}, 403),
                                ({"Origin": "https://evil.example:%d" % port}, 403),
                                ({"Origin": "https://127.0.0.1:%d.evil.example" % port}, 403),
                                ({"Referer": "https://127.0.0.1:%d.evil.example/" % port}, 403),
                                ({"Origin": "null"}, 403)]:
            with self.subTest(headers=headers):
                self.assertEqual(self.request("POST", "/clients/QUILL/print", headers=headers, body=body)[0].status,
                                 status)

    def test_no_store_on_every_answer(self):
        page = self.request("GET", "/clients/QUILL/")[1].decode()
        image = re.search(r'<img class="page" src="([^"]+)"', page).group(1)
        for method, target in [("GET", "/"), ("GET", "/?q=Quill"), ("GET", "/clients/QUILL/"), ("GET", image),
                               ("GET", "/clients/QUILL/client.pdf"), ("GET", "/clients/QUILL/dump.json"),
                               ("GET", "/clients/NOBODY/"), ("GET", "/clients/QUILL"), ("DELETE", "/"),
                               ("GET", "/clients/%2e%2e/")]:
            with self.subTest(target=target):
                answer, _ = self.request(method, target)
                self.assertEqual(answer.getheader("Cache-Control"), "no-store")
                self.assertEqual(answer.getheader("X-Content-Type-Options"), "nosniff")
                self.assertEqual(answer.getheader("X-Frame-Options"), "DENY")
                self.assertIn("frame-ancestors 'none'", answer.getheader("Content-Security-Policy"))

    def test_off_the_loopback_it_will_not_start(self):
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(self.tmp, "state"))
        for more, says in [([], "without TLS and accounts"),
                           (["--cert", self.cert, "--key", self.key], "without accounts"),
                           (["--cert", self.cert], "--cert and --key go together")]:
            with self.subTest(more=more):
                ran = support.run(BIN, "QZMAIN", "serve", self.archive, "--listen", "0.0.0.0:0", *more, timeout=60,
                                  env=env)
                self.assertNotEqual(ran.returncode, 0)
                self.assertIn(says, ran.stderr.decode())
        ran = support.run(BIN, "QZMAIN", "serve", self.archive, "--listen", "127.0.0.1:0", "--cert", self.key,
                          "--key", self.cert, timeout=60, env=env)
        self.assertEqual(ran.returncode, 1)
        self.assertIn("holds no PEM certificate", ran.stderr.decode())


if __name__ == "__main__":
    unittest.main()
