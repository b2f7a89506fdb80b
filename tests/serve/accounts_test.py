"""QZSERVE with accounts, over raw HTTP: nothing of the archive without a
session; the sign-in with the password and a TOTP code computed from the
key `QZMAIN users add` printed, each code good once, recovery codes, locks;
the cookie's flags; roles; the print token good once and its answer a
redirect; lockout after failures; sessions ended idle and in all (times
made short with --test-times); the first account asking sign-in of a
running server at once, and for good; and the audit trail, whose chain `QZMAIN
audit --verify` finds broken at a row edited or removed. Arguments: the
build's bin folder."""

import http.client
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import time
import unittest
import urllib.parse

import serve_support as support

BIN = sys.argv.pop(1)
PASSWORD = "a long enough password"


class Client:
    """Raw requests to a server as one browser would send them: its cookie,
    its Host and, for a POST, its Origin."""

    def __init__(self, server, source="127.0.0.1"):
        self.server = server
        self.source = source  # the address it sends from (any of 127/8 reaches the server)
        self.cookie = None

    def request(self, method, target, fields=None, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=300,
                                                source_address=(self.source, 0))
        sent = {"Host": "127.0.0.1:%d" % self.server.port}
        if self.cookie:
            sent["Cookie"] = "qz_session=" + self.cookie
        body = None
        if method == "POST":
            sent["Origin"] = "http://127.0.0.1:%d" % self.server.port
            sent["Content-Type"] = "application/x-www-form-urlencoded"
            body = urllib.parse.urlencode(fields or {})
        sent.update(headers or {})
        connection.request(method, target, body=body, headers=sent)
        answer = connection.getresponse()
        text = answer.read().decode("utf-8", "replace")
        connection.close()
        got = dict(answer.getheaders())
        if "Set-Cookie" in got:
            match = re.match(r"qz_session=([0-9a-f]*)", got["Set-Cookie"])
            self.cookie = match.group(1) if match and match.group(1) else None
        return answer.status, text, got

    def sign_in(self, name, code, password=PASSWORD):
        return self.request("POST", "/sign-in", {"account": name, "password": password, "code": code, "next": "/"})


def run_main(*arguments, **options):
    return subprocess.run([os.path.join(BIN, "QZMAIN"), *arguments], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, **options)


class Office:
    """An archive of the samples, a home with accounts, and a server on both
    (started with `extra` arguments)."""

    def __init__(self, accounts, extra=()):
        self.tmp = support.new_tmp()
        self.archive = os.path.join(self.tmp, "archive")
        support.write_samples(BIN, self.archive)
        self.home = os.path.join(self.tmp, "home")
        self.printed = os.path.join(self.tmp, "printer.prn")
        self.devices = os.path.join(self.tmp, "devices.json")
        with open(self.devices, "w") as f:
            f.write('{"FILE:": "%s"}' % self.printed)
        self.signed = set()
        self.keys = {name: support.add_account(BIN, self.home, name, role, PASSWORD) for name, role in accounts}
        self.server = support.Server(BIN, self.archive, self.devices, self.tmp, home=self.home, extra=extra)

    def signed_in(self, name):
        """A new session of `name`: with the code of now, or (a code being
        good once) with a recovery code when it signed in before."""
        client = Client(self.server)
        code = self.keys[name][1].pop() if name in self.signed else support.totp(self.keys[name][0])
        self.signed.add(name)
        status, _, headers = client.sign_in(name, code)
        assert status == 303 and client.cookie, (status, headers)
        return client

    def audit(self, *arguments):
        return run_main("audit", "--home", self.home, *arguments)

    def close(self):
        status, said = self.server.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)
        assert status == 0, said


class SignedInOffice(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.office = Office([("ada", "admin"), ("pat", "preparer"), ("vic", "viewer"), ("once", "viewer"),
                             ("rex", "viewer"), ("lee", "viewer"), ("kim", "viewer")])
        cls.server = cls.office.server

    @classmethod
    def tearDownClass(cls):
        cls.office.close()

    def test_home_and_database_are_private(self):
        self.assertEqual(os.stat(self.office.home).st_mode & 0o777, 0o700)
        for name in os.listdir(self.office.home):
            self.assertEqual(os.stat(os.path.join(self.office.home, name)).st_mode & 0o077, 0, name)
        with sqlite3.connect(os.path.join(self.office.home, "qzserve.db")) as db:
            hashes = [row[0] for row in db.execute("SELECT password FROM accounts")]
            self.assertEqual(db.execute("PRAGMA journal_mode").fetchone()[0], "wal")
        self.assertTrue(all(h.startswith("$argon2id$") for h in hashes), hashes)
        with open(os.path.join(self.office.home, "qzserve.db"), "rb") as f:
            self.assertNotIn(PASSWORD.encode(), f.read())

    def test_passwords_refused(self):
        for name, password in [("short", "eleven char"), ("longname12345", "LONGNAME12345")]:
            with self.subTest(password=password):
                made = subprocess.run([os.path.join(BIN, "QZMAIN"), "users", "add", name, "--role", "viewer",
                                       "--home", self.office.home], input=password + "\n", capture_output=True,
                                      text=True)
                self.assertEqual(made.returncode, 1)
                self.assertNotIn(name, run_main("users", "list", "--home", self.office.home).stdout)
        self.assertEqual(run_main("users", "add", "x", "--role", "owner", "--home", self.office.home).returncode, 64)

    def test_nothing_without_a_session(self):
        anyone = Client(self.server)
        for method, target, status in [("GET", "/", 303), ("GET", "/clients/HOUSEHOLD/", 303),
                                       ("GET", "/clients/HOUSEHOLD/dump.json", 401),
                                       ("GET", "/clients/HOUSEHOLD/client.pdf", 401),
                                       ("POST", "/clients/HOUSEHOLD/print", 401), ("GET", "/audit", 303)]:
            with self.subTest(target=target):
                got, text, headers = anyone.request(method, target, {"device": "FILE:", "confirm": "yes"})
                self.assertEqual(got, status)
                if status == 303:
                    self.assertTrue(headers["Location"].startswith("/sign-in"), headers)
                self.assertNotIn("HOUSEHOLD", text.upper())
        anyone.cookie = "0" * 64
        self.assertEqual(anyone.request("GET", "/clients/QUILL/dump.json")[0], 401)
        status, page, _ = anyone.request("GET", "/sign-in")
        self.assertEqual(status, 200)
        for token in ("username", "current-password", "one-time-code"):
            self.assertIn('autocomplete="%s"' % token, page)
        self.assertFalse(os.path.exists(self.office.printed))

    def test_sign_in_cookie_and_sign_out(self):
        client = Client(self.server)
        # The code of the step before now is still good (one step either side).
        status, _, headers = client.sign_in("lee", support.totp(self.office.keys["lee"][0], step=-1))
        self.assertEqual(status, 303)
        cookie = headers["Set-Cookie"]
        self.assertRegex(cookie, r"^qz_session=[0-9a-f]{64};")
        for flag in ("HttpOnly", "SameSite=Strict", "Path=/"):
            self.assertIn(flag, cookie)
        self.assertNotIn("Secure", cookie)  # plain HTTP on the loopback only
        with sqlite3.connect(os.path.join(self.office.home, "qzserve.db")) as db:
            kept = [row[0] for row in db.execute("SELECT hash FROM sessions")]
        self.assertNotIn(client.cookie, kept)  # kept hashed
        self.assertEqual(client.request("GET", "/clients/QUILL/")[0], 200)
        ended = client.cookie
        self.assertEqual(client.request("POST", "/sign-out")[0], 303)
        client.cookie = ended  # a copy of the cookie is no good after sign-out
        self.assertEqual(client.request("GET", "/clients/QUILL/dump.json")[0], 401)

    def test_wrong_parts_get_one_answer_and_a_code_is_good_once(self):
        key = self.office.keys["once"][0]
        code = support.totp(key)
        wrong_code = "%06d" % ((int(code) + 1) % 1000000)
        answers = set()
        # Failures from addresses of their own: 127.0.0.1 must not wait.
        for name, password, given in [("nobody", PASSWORD, code), ("once", "another long password", code),
                                      ("once", PASSWORD, wrong_code),
                                      ("once", PASSWORD, support.totp(key, step=2))]:  # out of the window
            status, page, _ = Client(self.server, "127.0.0.3").sign_in(name, given, password)
            answers.add((status, re.search(r'id="problem"[^>]*>([^<]*)', page).group(1)))
        self.assertEqual(len(answers), 1, answers)
        first = Client(self.server)
        self.assertEqual(first.sign_in("once", code)[0], 303)
        self.assertEqual(Client(self.server, "127.0.0.5").sign_in("once", code)[0], 401)  # the same code again
        # A recovery code signs in once, in any letter case.
        recovery = self.office.keys["once"][1][0]
        self.assertEqual(Client(self.server).sign_in("once", recovery.upper())[0], 303)
        self.assertEqual(Client(self.server, "127.0.0.5").sign_in("once", recovery)[0], 401)

    def test_lock_holds_until_unlock(self):
        signed_in = self.office.signed_in("rex")
        self.assertEqual(run_main("users", "lock", "rex", "--home", self.office.home).returncode, 0)
        self.assertEqual(signed_in.request("GET", "/clients/QUILL/dump.json")[0], 401)  # its session ended
        codes = self.office.keys["rex"][1]
        status, page, _ = Client(self.server).sign_in("rex", codes[0])
        self.assertEqual(status, 403)
        self.assertIn("locked", page)
        self.assertEqual(run_main("users", "unlock", "rex", "--home", self.office.home).returncode, 0)
        self.assertEqual(Client(self.server).sign_in("rex", codes[1])[0], 303)
        listed = run_main("users", "list", "--home", self.office.home).stdout
        self.assertRegex(listed, r"rex\s+viewer\s+-\s+8")

    def test_passwd_reset_factor_and_remove(self):
        home = self.office.home
        key = self.office.keys["kim"][0]
        changed = subprocess.run([os.path.join(BIN, "QZMAIN"), "users", "passwd", "kim", "--home", home],
                                 input="the new long password\n", capture_output=True, text=True)
        self.assertEqual(changed.returncode, 0, changed.stderr)
        failing = Client(self.server, "127.0.0.6")
        self.assertEqual(failing.sign_in("kim", support.totp(key))[0], 401)  # the old password
        self.assertEqual(Client(self.server).sign_in("kim", support.totp(key), "the new long password")[0], 303)
        reset = run_main("users", "reset-factor", "kim", "--home", home)
        self.assertEqual(reset.returncode, 0, reset.stderr)
        new_key = re.search(r"secret=([A-Z2-7]+)", reset.stdout).group(1)
        self.assertNotEqual(new_key, key)
        self.assertEqual(failing.sign_in("kim", support.totp(key, step=1), "the new long password")[0], 401)
        self.assertEqual(Client(self.server).sign_in("kim", support.totp(new_key), "the new long password")[0], 303)
        self.assertEqual(run_main("users", "remove", "kim", "--home", home).returncode, 0)
        self.assertEqual(failing.sign_in("kim", support.totp(new_key, step=1), "the new long password")[0], 401)
        self.assertEqual(run_main("users", "remove", "kim", "--home", home).returncode, 1)
        actions = [row["action"] for row in json.loads(self.office.audit("--user", "kim", "--json").stdout)]
        for action in ("account added", "password changed", "second factor reset", "account removed"):
            self.assertIn(action, actions)

    def test_roles_and_a_token_that_prints_once(self):
        viewer, preparer, admin = (self.office.signed_in(name) for name in ("vic", "pat", "ada"))
        # A viewer reads, and has no print form; its POST is refused.
        for target in ("/", "/clients/QUILL/", "/clients/QUILL/dump.json", "/clients/QUILL/client.pdf"):
            self.assertEqual(viewer.request("GET", target)[0], 200, target)
        page = viewer.request("GET", "/clients/QUILL/")[1]
        self.assertNotIn('name="token"', page)
        self.assertEqual(viewer.request("POST", "/clients/QUILL/print", {"device": "FILE:", "confirm": "yes"})[0], 403)
        self.assertEqual(viewer.request("GET", "/audit")[0], 403)
        self.assertEqual(preparer.request("GET", "/audit")[0], 403)
        self.assertEqual(admin.request("GET", "/audit")[0], 200)
        # The preparer's token: not another session's, nor another origin's.
        token = re.search(r'name="token" value="([0-9a-f]+)"', preparer.request("GET", "/clients/QUILL/")[1]).group(1)
        fields = {"token": token, "device": "FILE:", "confirm": "yes"}
        self.assertEqual(admin.request("POST", "/clients/QUILL/print", fields)[0], 403)
        self.assertEqual(preparer.request("POST", "/clients/QUILL/print", fields,
                                          {"Origin": "http://evil.example"})[0], 403)
        self.assertEqual(preparer.request("POST", "/clients/BRAMBLE/print", fields)[0], 403)
        self.assertFalse(os.path.exists(self.office.printed))
        status, _, headers = preparer.request("POST", "/clients/QUILL/print", fields)
        self.assertEqual(status, 303)
        result = headers["Location"]
        self.assertRegex(result, r"^/clients/QUILL/printed/[0-9a-f]+$")
        status, page, _ = preparer.request("GET", result)
        self.assertEqual(status, 200)
        self.assertIn('id="summary"', page)
        with open(self.office.printed, "rb") as f:
            printed = f.read()
        self.assertTrue(printed)
        # Reload of the result, and the form sent again: no second print.
        self.assertEqual(preparer.request("GET", result)[0], 200)
        status, _, headers = preparer.request("POST", "/clients/QUILL/print", fields)
        self.assertEqual((status, headers.get("Location")), (303, result))
        self.assertEqual(admin.request("GET", result)[0], 404)  # another session's result
        with open(self.office.printed, "rb") as f:
            self.assertEqual(f.read(), printed)
        rows = json.loads(self.office.audit("--client", "QUILL", "--user", "pat", "--json").stdout)
        prints = [row["outcome"] for row in rows if row["action"] == "print"]
        self.assertEqual(len([p for p in prints if p.startswith("printed")]), 1, prints)
        self.assertRegex(prints[-1], r"^printed to FILE:, [1-9]\d* pages$")
        self.assertIn("refused: a print must come from this server's own page", prints)

    def test_audit_trail_and_its_chain(self):
        client = self.office.signed_in("ada")
        for target in ("/", "/clients/HOUSEHOLD/", "/clients/HOUSEHOLD/dump.json"):
            self.assertEqual(client.request("GET", target)[0], 200)
        Client(self.server, "127.0.0.4").sign_in("ada", "000000", "not the password at all")
        dump = json.loads(client.request("GET", "/clients/HOUSEHOLD/dump.json")[1])
        listed = self.office.audit("--json")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        rows = json.loads(listed.stdout)
        mine = [(row["action"], row["client"], row["outcome"]) for row in rows if row["account"] == "ada"]
        for row in [("sign-in", "", "done"), ("list", "", "%d clients" % len(support.sample_clients())),
                    ("view", "HOUSEHOLD", "shown"), ("dump", "HOUSEHOLD", "sent")]:
            self.assertIn(row, mine)
        self.assertTrue(any(row["action"] == "sign-in" and row["outcome"].startswith("failed") and
                            row["address"] == "127.0.0.4" for row in rows))
        # Nothing of the return, nor the password, goes in.
        numbers = re.findall(r'"\d{3}-?\d{2}-?\d{4}"', json.dumps(dump))
        text = listed.stdout
        self.assertNotIn(PASSWORD, text)
        self.assertNotIn("not the password at all", text)
        for number in numbers:
            self.assertNotIn(number.strip('"'), text)
        table = self.office.audit("--user", "ada", "--since", "2000-01-01")
        self.assertIn("HOUSEHOLD", table.stdout)
        self.assertEqual(self.office.audit("--verify").returncode, 0)
        self.assertEqual(self.office.audit("--since", "2999-01-01", "--json").stdout.strip(), "[]")

        # Copies of the trail: one with a row edited, one with a row removed,
        # one with its last row cut off.
        def broken(change):
            copy = os.path.join(self.office.tmp, "copy-home")
            shutil.rmtree(copy, ignore_errors=True)
            os.makedirs(copy, mode=0o700)
            with sqlite3.connect(os.path.join(self.office.home, "qzserve.db")) as source, \
                    sqlite3.connect(os.path.join(copy, "qzserve.db")) as target:
                source.backup(target)
                change(target)
                target.commit()
            checked = run_main("audit", "--home", copy, "--verify")
            return checked.returncode, checked.stderr

        view = next(row["id"] for row in rows if row["action"] == "view" and row["account"] == "ada")
        last = rows[-1]["id"]
        for what, change, row in [
                ("edited", lambda db: db.execute("UPDATE audit SET account = 'vic' WHERE id = ?", (view,)), view),
                ("removed", lambda db: db.execute("DELETE FROM audit WHERE id = ?", (view,)), view),
                ("last cut off", lambda db: db.execute("DELETE FROM audit WHERE id = ?", (last,)), last)]:
            with self.subTest(row=what):
                status, said = broken(change)
                self.assertEqual(status, 1)
                self.assertIn("broken at row %d" % row, said)


class FirstAccount(unittest.TestCase):
    def test_first_account_asks_sign_in_at_once_and_for_good(self):
        office = Office([])
        try:
            anyone = Client(office.server)
            self.assertEqual(anyone.request("GET", "/clients/QUILL/dump.json")[0], 200)  # one person, one machine
            self.assertFalse(os.path.exists(office.home))  # the server makes no home of its own
            support.add_account(BIN, office.home, "first", "admin", PASSWORD)
            self.assertEqual(anyone.request("GET", "/clients/QUILL/dump.json")[0], 401)
            self.assertEqual(run_main("users", "remove", "first", "--home", office.home).returncode, 0)
            self.assertEqual(anyone.request("GET", "/clients/QUILL/dump.json")[0], 401)
        finally:
            office.close()


class ShortTimes(unittest.TestCase):
    """Sessions idle 3 s, 6 s in all; waits after failures from 2 s."""

    @classmethod
    def setUpClass(cls):
        cls.office = Office([("idle", "viewer"), ("busy", "viewer"), ("lou", "viewer"), ("max", "viewer")],
                            extra=("--test-times", "3:6:2"))

    @classmethod
    def tearDownClass(cls):
        cls.office.close()

    def test_session_ends_when_idle_and_in_all(self):
        idle = self.office.signed_in("idle")
        time.sleep(4)
        self.assertEqual(idle.request("GET", "/clients/QUILL/dump.json")[0], 401)
        # Seen every second, it still ends 6 s after it began.
        busy = self.office.signed_in("busy")
        begun = time.time()
        answers = []
        while time.time() - begun < 9:
            answers.append((time.time() - begun, busy.request("GET", "/clients/QUILL/dump.json")[0]))
            time.sleep(1)
        self.assertEqual(answers[0][1], 200)
        self.assertTrue(all(status == 401 for at, status in answers if at > 7.5), answers)

    def test_lockout_of_an_account_and_of_an_address(self):
        server = self.office.server
        key, codes = self.office.keys["lou"]
        here, there = Client(server, "127.0.0.1"), Client(server, "127.0.0.2")
        for _ in range(5):
            self.assertEqual(here.sign_in("lou", "000000", "wrong password here")[0], 401)
        # The account waits, from any address; the address waits, for any
        # account; another account from another address does not.
        for client, name, code, status in [(there, "lou", codes[0], 429), (here, "max", codes[0], 429),
                                           (there, "max", support.totp(self.office.keys["max"][0]), 303)]:
            with self.subTest(name=name, address=client.source):
                got, page, headers = client.sign_in(name, code)
                self.assertEqual(got, status)
                if status == 429:
                    self.assertRegex(page, r"wait [12] seconds")
        time.sleep(2.5)
        # One more failure after the wait: the next wait is twice as long.
        self.assertEqual(there.sign_in("lou", "000000", "wrong password here")[0], 401)
        status, page, headers = there.sign_in("lou", codes[1])
        self.assertEqual(status, 429)
        self.assertRegex(page, r"wait [34] seconds")
        self.assertIn(headers["Retry-After"], ("3", "4"))
        time.sleep(4.5)
        self.assertEqual(there.sign_in("lou", codes[1])[0], 303)
        rows = json.loads(self.office.audit("--user", "lou", "--json").stdout)
        self.assertTrue(any("too many failures" in row["outcome"] for row in rows))


if __name__ == "__main__":
    unittest.main()
