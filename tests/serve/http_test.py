"""QZSERVE over HTTP: what it refuses, what it serves on damaged and
letter-case-variant clients, that prints need the page's token and origin
and one client's prints do not interleave, and that the archive is never
changed. Arguments: the build's bin folder."""

import http.client
import json
import os
import re
import shutil
import sys
import threading
import time
import unittest

import serve_support as support

BIN = sys.argv.pop(1)


class ServeHttp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = support.new_tmp()
        cls.archive = os.path.join(cls.tmp, "archive")
        support.write_samples(BIN, cls.archive)
        a = cls.archive
        # Damaged clients: a directory ending in part of a record and return
        # data cut short; kept values that are no JSON; return data that is
        # a link out of the archive.
        shutil.copy(os.path.join(a, "QUILL.FOR"), os.path.join(a, "BROKEN.FOR"))
        with open(os.path.join(a, "BROKEN.FOR"), "ab") as f:
            f.write(b"12345")
        with open(os.path.join(a, "QUILL.CLI"), "rb") as f:
            data = f.read()
        with open(os.path.join(a, "BROKEN.CLI"), "wb") as f:
            f.write(data[:700])
        for ending in (".FOR", ".CLI"):
            shutil.copy(os.path.join(a, "QUILL" + ending), os.path.join(a, "GARBLED" + ending))
        with open(os.path.join(a, "GARBLED.state.json"), "w") as f:
            f.write("{not json")
        shutil.copy(os.path.join(a, "QUILL.FOR"), os.path.join(a, "OUTSIDE.FOR"))
        secret = os.path.join(cls.tmp, "secret.CLI")
        with open(secret, "wb") as f:
            f.write(b"S" * 1024)
        os.symlink(secret, os.path.join(a, "OUTSIDE.CLI"))
        # A client whose name holds a control byte: listed as damaged.
        for ending in (".FOR", ".CLI"):
            shutil.copy(os.path.join(a, "QUILL" + ending), os.path.join(a, "ESC\x1b[2J" + ending))
        # A client whose files carry three letter cases.
        for ending, name in ((".CLI", "Casey.CLI"), (".FOR", "CASEY.for"), (".state.json", "casey.STATE.JSON")):
            shutil.copy(os.path.join(a, "QUILL" + ending), os.path.join(a, name))
        # A client that is a description only, and one whose file changes.
        with open(os.path.join(support.SAMPLES, "tips.json")) as f:
            described = json.load(f)
        described["client"] = "DESCRIBED"
        with open(os.path.join(a, "described-only.json"), "w") as f:
            json.dump(described, f)
        for ending in (".FOR", ".CLI", ".state.json"):
            shutil.copy(os.path.join(a, "MOVING" + ending), os.path.join(a, "CHANGING" + ending))
        # A notepad that holds markup, which the client's page shows as text.
        noted = os.path.join(cls.tmp, "noted.json")
        with open(noted, "w") as f:
            json.dump({"client": "NOTED", "notepad": ["<b>Owes & pays</b> <script>alert(1)</script> a > b"]}, f)
        written = support.run(BIN, "QZMAIN", "write", noted, "--base", os.path.join(a, "NOTED"))
        assert written.returncode == 0, written.stderr
        cls.printed = os.path.join(cls.tmp, "printer.prn")
        cls.devices = os.path.join(cls.tmp, "devices.json")
        with open(cls.devices, "w") as f:
            f.write('{"FILE:": "%s", "PIPE:": "|cat >/dev/null"}' % cls.printed)
        cls.before = support.tree_hashes(cls.tmp)
        cls.server = support.Server(BIN, cls.archive, cls.devices, cls.tmp)

    @classmethod
    def tearDownClass(cls):
        # Ctrl-C: a clean stop, its work folder gone.
        folders = cls.server.work_folders()
        status, said = cls.server.stop()
        left = cls.server.work_folders()
        shutil.rmtree(cls.tmp, ignore_errors=True)
        assert len(folders) == 1 and status == 0 and left == [], (folders, status, said, left)

    def request(self, method, target, body=None, headers=None):
        status, text, _ = self.request_full(method, target, body, headers)
        return status, text

    def request_full(self, method, target, body=None, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=300)
        own = {"Host": "127.0.0.1:%d" % self.server.port}
        own.update(headers or {})
        connection.putrequest(method, target, skip_host=True, skip_accept_encoding=True)
        for key, value in own.items():
            connection.putheader(key, value)
        if body is None and method in ("POST", "PUT"):
            body = ""
        payload = body.encode() if body is not None else None
        if payload is not None:
            connection.putheader("Content-Type", "application/x-www-form-urlencoded")
            connection.putheader("Content-Length", str(len(payload)))
        connection.endheaders(payload)
        answer = connection.getresponse()
        text = answer.read().decode("utf-8", "replace")
        connection.close()
        return answer.status, text, dict(answer.getheaders())

    def token(self, base):
        status, page = self.request("GET", "/clients/%s/" % base)
        self.assertEqual(status, 200)
        return re.search(r'name="token" value="([0-9a-f]+)"', page).group(1)

    def post_print(self, base, fields, headers=None):
        origin = {"Origin": self.server.url.rstrip("/")}
        if headers is not None:
            origin = headers
        body = "&".join("%s=%s" % item for item in fields.items())
        return self.request("POST", "/clients/%s/print" % base, body, origin)

    def test_refused_targets(self):
        for target in ["/clients/../etc/passwd", "/clients/%2e%2e/", "/clients/QUILL%2F..%2F..%2Fetc/",
                       "/clients/QUILL%2f/", "/clients/QUILL%5C/", "/clients/QUILL\\x/", "/clients//etc/passwd/",
                       "/clients/QUILL%00/", "/clients/QUILL/%2E%2E/%2E%2E/", "/clients/QUILL/pages/./1.png",
                       "/clients/QUILL%0A/", "/clients/QUILL/%zz", "//etc/passwd"]:
            with self.subTest(target=target):
                status, _ = self.request("GET", target)
                self.assertEqual(status, 400)

    def test_unknown_clients_and_pages(self):
        for target in ["/clients/NOBODY/", "/clients/QUILL.CLI/", "/clients/quill/", "/clients/secret/",
                       "/etc/passwd", "/clients/QUILL/QUILL.CLI", "/clients/QUILL/pages/0123/1.png"]:
            with self.subTest(target=target):
                status, _ = self.request("GET", target)
                self.assertEqual(status, 404)

    def test_wrong_method_and_host(self):
        for method, target in [("POST", "/"), ("GET", "/clients/QUILL/print"), ("DELETE", "/clients/QUILL/"),
                               ("PUT", "/clients/QUILL/client.pdf")]:
            with self.subTest(method=method, target=target):
                self.assertEqual(self.request(method, target)[0], 405)
        self.assertEqual(self.request("GET", "/", headers={"Host": "evil.example:%d" % self.server.port})[0], 421)

    def test_listing_and_search_without_script(self):
        status, page = self.request("GET", "/")
        self.assertEqual(status, 200)
        rows = dict(re.findall(r'<tr class="client[^"]*" data-base="([^"]+)"[^>]*>(.*?)</tr>', page))
        expected = {base for base, _ in support.sample_clients()} | {"BROKEN", "GARBLED", "OUTSIDE", "Casey",
                                                                      "DESCRIBED", "CHANGING", "NOTED", "ESC\x1b[2J"}
        self.assertEqual(set(rows), expected)
        self.assertIn("Harriet M. &amp; Oskar T. Quill", rows["QUILL"])
        self.assertIn("Form 2210", rows["QUILL"])
        self.assertIn("Harriet M. &amp; Oskar T. Quill", rows["Casey"])  # its kept values, any case
        for damaged, why in [("BROKEN", "part of a record"), ("GARBLED", "not a JSON object"),
                             ("ESC\x1b[2J", "its name holds the control byte 0x1B"),
                             ("OUTSIDE", "leads out of its folder")]:
            self.assertIn("damaged", rows[damaged])
            self.assertIn(why, rows[damaged])
        self.assertIn("a description only", rows["DESCRIBED"])
        status, page = self.request("GET", "/?q=123-45-6789&sort=name")
        found = re.findall(r'data-base="([^"]+)"', page)
        self.assertEqual(sorted(found), ["Casey", "QUILL"])

    def test_damaged_clients_show_a_message(self):
        for base in ["BROKEN", "GARBLED", "OUTSIDE"]:
            with self.subTest(base=base):
                status, page = self.request("GET", "/clients/%s/" % base)
                self.assertEqual(status, 200)
                self.assertIn("Damaged:", page)
                self.assertNotIn("S" * 64, page)  # the file outside is never read
                self.assertNotIn(self.server.work_folders()[0], page)  # nor is the server's work folder named
        page = self.request("GET", "/clients/BROKEN/")[1]
        self.assertRegex(page, r'data-module="QZP2210" data-outcome="failed".*error 62: Input past end of file')
        status, page = self.request("GET", "/clients/OUTSIDE/dump.json")
        self.assertNotIn("5353535353", page)
        self.assertEqual(self.request("GET", "/")[0], 200)

    def test_command_line(self):
        for arguments, status, says in [([self.archive, "--listen", "nonsense"], 64, "is not ADDR:PORT"),
                                         ([os.path.join(self.tmp, "none")], 1, "cannot open the archive"),
                                         ([], 64, "FOLDER is required")]:
            with self.subTest(arguments=arguments):
                ran = support.run(BIN, "QZMAIN", "serve", *arguments, timeout=30)
                self.assertEqual(ran.returncode, status)
                self.assertIn(says, ran.stderr.decode())
        # Told another address than the loopback one, without TLS and
        # accounts, it will not start, and says what to run.
        ran = support.run(BIN, "QZMAIN", "serve", self.archive, "--listen", "0.0.0.0:0", timeout=30,
                          env=dict(os.environ, XDG_STATE_HOME=os.path.join(self.tmp, "state")))
        self.assertEqual(ran.returncode, 1)
        self.assertIn("off this machine's loopback address, without TLS and accounts", ran.stderr.decode())
        self.assertIn("QZMAIN serve --make-cert --name HOST", ran.stderr.decode())

    def test_description_only_client_prints(self):
        status, page = self.request("GET", "/clients/DESCRIBED/")
        self.assertEqual(status, 200)
        self.assertRegex(page, r'data-module="QZP4137" data-outcome="printed" data-pages="[1-9]')
        self.assertEqual(self.request("GET", "/clients/DESCRIBED/client.pdf")[0], 200)

    def test_description_only_client_printed_leaves_the_archive_as_it_was(self):
        archive_only = lambda hashes: {p: h for p, h in hashes.items() if p.startswith(self.archive + os.sep)}
        before = archive_only(support.tree_hashes(self.tmp))
        token = self.token("DESCRIBED")
        status, _, headers = self.request_full("POST", "/clients/DESCRIBED/print",
                                              "token=%s&device=FILE:&confirm=yes" % token,
                                              {"Origin": self.server.url.rstrip("/")})
        self.assertEqual(status, 303)  # to the print's result
        status, page = self.request("GET", headers["Location"])
        self.assertEqual(status, 200)
        self.assertIn("QZP4137: printed, 2 pages", page)
        self.assertTrue(os.path.getsize(self.printed) > 0)
        os.remove(self.printed)
        self.assertEqual(archive_only(support.tree_hashes(self.tmp)), before)

    def test_what_others_wrote_is_shown_as_text(self):
        # A notepad's markup on the client's page.
        status, page = self.request("GET", "/clients/NOTED/")
        self.assertEqual(status, 200)
        notepad = re.search(r'<pre id="notepad"[^>]*>(.*?)</pre>', page, re.S).group(1)
        self.assertIn("&lt;b&gt;Owes &amp; pays&lt;/b&gt; &lt;script&gt;alert(1)&lt;/script&gt; a &gt; b", notepad)
        self.assertNotIn("<b>Owes", page)
        self.assertNotIn("<script>alert", page)
        # The name a request gave, quoted on its message page.
        status, page = self.request("GET", "/clients/A%26B%3Cb%3Ex%3Ci%3E%22y/")
        self.assertEqual(status, 404)
        self.assertIn("A&amp;B&lt;b&gt;x&lt;i&gt;&quot;y", page)
        self.assertNotIn("<b>x", page)
        self.assertNotIn("<i>", page)

    def test_bounded_body(self):
        token = self.token("QUILL")
        status, _ = self.post_print("QUILL", {"token": token, "device": "FILE:", "pad": "x" * 20000})
        self.assertEqual(status, 413)

    def test_print_needs_token_origin_and_a_table_printer(self):
        token = self.token("QUILL")
        other = self.token("BRAMBLE")
        own = self.server.url.rstrip("/")
        cases = [
            ({"device": "FILE:"}, None, 403),
            ({"token": "0" * 64, "device": "FILE:"}, None, 403),
            ({"token": other, "device": "FILE:"}, None, 403),
            ({"token": token, "device": "FILE:"}, {"Origin": "http://evil.example"}, 403),
            ({"token": token, "device": "FILE:"}, {"Referer": "http://evil.example/clients/QUILL/"}, 403),
            ({"token": token, "device": "FILE:"}, {}, 403),
            ({"token": token, "device": "/tmp/out.prn"}, None, 400),
            ({"token": token, "device": "|touch%20/tmp/x"}, None, 400),
            ({"token": token, "device": "SCRN:"}, None, 400),
            ({"token": token, "device": "LPT9:"}, None, 400),
            ({"token": token, "device": "FILE:"}, {"Referer": own + "/clients/QUILL/"}, 200),
        ]
        for fields, headers, status in cases:
            with self.subTest(fields=fields, headers=headers):
                got, page = self.post_print("QUILL", fields, headers)
                self.assertEqual(got, status)
        self.assertIn('name="confirm" value="yes"', page)
        self.assertFalse(os.path.exists(self.printed))  # asked, not printed

    def test_prints_of_one_client_do_not_interleave(self):
        # A token prints once: each print its own page's.
        tokens = [self.token("HOUSEHOLD") for _ in range(3)]
        plain, _ = support.plain_print(BIN, self.archive, "HOUSEHOLD", self.tmp)
        modules = support.module_count(BIN)
        out = os.path.join(self.tmp, "printer.prn")
        answers = []

        def one(token):
            body = "token=%s&device=FILE:&confirm=yes" % token
            status, _, headers = self.request_full("POST", "/clients/HOUSEHOLD/print", body,
                                                  {"Origin": self.server.url.rstrip("/")})
            self.assertEqual(status, 303)
            answers.append(self.request("GET", headers["Location"]))

        threads = [threading.Thread(target=one, args=(token,)) for token in tokens]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for status, page in answers:
            self.assertEqual(status, 200)
            self.assertIn("QZMAIN: %d modules: " % modules, page)
            self.assertIn(" 0 did not end normally", page)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), plain * 3)
        os.remove(out)

    def test_views_of_different_clients_at_once(self):
        bases = ["ALTMIN", "BRAMBLE", "KIDDIE", "MOVING", "TIPS", "BROKEN"]
        answers = {}

        def view(base):
            answers[base] = self.request("GET", "/clients/%s/" % base)

        threads = [threading.Thread(target=view, args=(base,)) for base in bases]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for base in bases:
            self.assertEqual(answers[base][0], 200)
            images = re.findall(r'<img class="page" src="([^"]+)"', answers[base][1])
            for src in images[:2]:
                self.assertEqual(support.fetch(self.server.url.rstrip("/") + src)[:4], b"\x89PNG")

    def test_y_archive_unchanged(self):
        # After every view and print of the tests before (their names sort first).
        for base in ["QUILL", "HOUSEHOLD", "Casey"]:
            self.assertEqual(self.request("GET", "/clients/%s/client.pdf" % base)[0], 200)
            self.assertEqual(self.request("GET", "/clients/%s/dump.json" % base)[0], 200)
        after = support.tree_hashes(self.tmp)
        archive_only = lambda hashes: {p: h for p, h in hashes.items() if p.startswith(self.archive + os.sep)}
        self.assertEqual(archive_only(after), archive_only(self.before))

    def test_z_a_changed_file_is_drawn_again(self):
        # After the archive's check: this test changes the archive.
        def pages():
            page = self.request("GET", "/clients/CHANGING/")[1]
            return re.findall(r'src="/clients/CHANGING/pages/([0-9a-f]{64})/\d+.png"', page)

        first = pages()
        self.assertGreater(len(first), 0)
        self.assertEqual(pages(), first)  # kept, under the same hash
        with open(os.path.join(self.archive, "CHANGING.Not"), "wb") as f:
            f.write(b"A note added later\r\n")
        second = pages()
        self.assertEqual(len(second), len(first) + 1)  # the notepad's page
        self.assertNotEqual(second[0], first[0])
        # One byte of the notepad rewritten, its size and time of change put
        # back as they were: drawn again all the same.
        path = os.path.join(self.archive, "CHANGING.Not")
        times = os.stat(path)
        with open(path, "r+b") as f:
            f.write(b"a")
        os.utime(path, ns=(times.st_atime_ns, times.st_mtime_ns))
        third = pages()
        self.assertEqual(len(third), len(second))
        self.assertNotEqual(third[0], second[0])

    def test_z_b_a_new_or_changed_client_is_listed_at_once(self):
        # After the archive's check: this test changes the archive. The
        # folder is first left quiet for longer than its times need to
        # tell a change, so that its listing is one kept.
        def rows():
            page = self.request("GET", "/")[1]
            return dict(re.findall(r'<tr class="client[^"]*" data-base="([^"]+)"[^>]*>(.*?)</tr>', page))

        time.sleep(2.5)
        before = rows()
        self.assertEqual(rows(), before)
        self.assertNotIn("NEWCOMER", before)
        for ending in (".FOR", ".CLI", ".state.json"):
            shutil.copy(os.path.join(self.archive, "QUILL" + ending), os.path.join(self.archive, "NEWCOMER" + ending))
        self.assertIn("Harriet M. &amp; Oskar T. Quill", rows()["NEWCOMER"])
        # Its kept names rewritten in place: the folder's entries are as
        # they were, the row is not.
        time.sleep(2.5)
        self.assertIn("NEWCOMER", rows())
        path = os.path.join(self.archive, "NEWCOMER.state.json")
        with open(path) as f:
            kept = json.load(f)
        kept["returnNames"] = "Renamed Later"
        with open(path, "r+") as f:
            f.truncate()
            json.dump(kept, f)
        self.assertIn("Renamed Later", rows()["NEWCOMER"])


if __name__ == "__main__":
    unittest.main()
