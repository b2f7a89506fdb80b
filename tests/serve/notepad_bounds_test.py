"""QZSERVE's bounds on a client with a notepad larger than a view prints
(lowered here with --notepad-limit, so that a few MB pass it): the page
says which bound was passed, shows the notepad as text in pages read from
the archive's file, links nothing that is not there, and keeps no copy of
the notepad in the work folder. Argument: the build's bin folder."""

import html
import http.client
import os
import re
import shutil
import sys
import unittest
import urllib.parse

import serve_support as support

BIN = sys.argv.pop(1)
LIMIT = 64 * 1024


def notepad_lines():
    """Numbered lines, and one longer than a page of the notepad's text, so
    that a page also begins inside a line."""
    lines = ["Note %06d: the client called about line %d of the return." % (k, k % 70) for k in range(60000)]
    lines[30000] = "A pasted letter: " + "x" * (300 * 1024)
    return lines


class NotepadBounds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = support.new_tmp()
        cls.archive = os.path.join(cls.tmp, "archive")
        support.write_samples(BIN, cls.archive)
        for base in ("HUGE", "SMALL"):
            for ending in (".FOR", ".CLI", ".state.json"):
                shutil.copy(os.path.join(cls.archive, "QUILL" + ending), os.path.join(cls.archive, base + ending))
        cls.lines = notepad_lines()
        with open(os.path.join(cls.archive, "HUGE.Not"), "wb") as f:
            f.write("".join(line + "\r\n" for line in cls.lines).encode("ascii"))
        cls.size = os.path.getsize(os.path.join(cls.archive, "HUGE.Not"))
        with open(os.path.join(cls.archive, "SMALL.Not"), "wb") as f:
            f.write(b"A short note\r\n" * 100)
        devices = os.path.join(cls.tmp, "devices.json")
        with open(devices, "w") as f:
            f.write('{"FILE:": "%s"}' % os.path.join(cls.tmp, "printer.prn"))
        cls.server = support.Server(BIN, cls.archive, devices, cls.tmp, more=("--notepad-limit", str(LIMIT)))

    @classmethod
    def tearDownClass(cls):
        status, said = cls.server.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)
        assert status == 0, said

    def get(self, target):
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=300)
        connection.request("GET", target)
        answer = connection.getresponse()
        body = answer.read()
        connection.close()
        return answer.status, answer.getheader("Content-Type", ""), body

    def page(self, base, notes=None):
        status, _, body = self.get("/clients/%s/" % base + ("?notes=%d" % notes if notes else ""))
        self.assertEqual(status, 200)
        return body.decode("utf-8")

    def notepad(self, page):
        return html.unescape(re.search(r'<pre id="notepad"[^>]*>(.*?)</pre>', page, re.S).group(1))

    def outcome(self, page, module):
        section = re.search(r'<section class="form" id="%s".*?</section>' % module, page, re.S).group(0)
        return re.search(r'data-outcome="([^"]+)"', section).group(1), html.unescape(re.sub(r"<[^>]+>", "", section))

    def test_the_bound_passed_is_said(self):
        page = self.page("HUGE")
        kind, words = self.outcome(page, "QZPNOTE")
        self.assertEqual(kind, "not-run")
        self.assertIn("the notepad is %.1f MB, more than the %.1f KB" % (self.size / 1e6, LIMIT / 1e3), words)
        self.assertIn('id="notepad-bound"', page)
        # The forms other than the notepad's listing print as QUILL's do.
        quill = self.page("QUILL")
        for module in ("QZP2210", "QZPW2"):
            self.assertEqual(self.outcome(page, module)[0], self.outcome(quill, module)[0])
        # Under the bound, the listing prints as ever.
        small = self.page("SMALL")
        self.assertEqual(self.outcome(small, "QZPNOTE")[0], "printed")
        self.assertNotIn('id="notepad-bound"', small)
        self.assertIn("A short note", self.notepad(small))

    def test_the_notepad_in_pages_holds_every_line_once(self):
        first = self.page("HUGE")
        pages = int(re.search(r'id="notes-place">Page 1 of (\d+)', first).group(1))
        self.assertEqual(pages, -(-self.size // (256 * 1024)))
        text = ""
        for k in range(1, pages + 1):
            page = first if k == 1 else self.page("HUGE", k)
            self.assertIn('id="notes-place">Page %d of %d' % (k, pages), page)
            self.assertEqual(k < pages, 'id="notes-next"' in page)
            self.assertEqual(k > 1, 'id="notes-previous"' in page)
            text += self.notepad(page)
        self.assertEqual(text, "".join(line + "\n" for line in self.lines))
        # A page past the last is the last.
        self.assertEqual(self.notepad(self.page("HUGE", pages + 50)), self.notepad(self.page("HUGE", pages)))

    def test_nothing_linked_is_missing(self):
        page = self.page("HUGE")
        targets = set(re.findall(r'(?:href|src)="(/clients/[^"#]*)"', page)) - {"/clients/HUGE/print"}
        self.assertIn("/clients/HUGE/client.pdf", targets)
        for target in sorted(targets):
            with self.subTest(target=target):
                status, kind, body = self.get(urllib.parse.urljoin("/clients/HUGE/", html.unescape(target)))
                self.assertEqual(status, 200)
                if target.endswith(".pdf"):
                    self.assertEqual((kind, body[:5]), ("application/pdf", b"%PDF-"))

    def test_the_work_folder_holds_no_copy_of_it(self):
        self.page("HUGE")
        held, largest = 0, 0
        for folder in self.server.work_folders():
            for root, _, files in os.walk(os.path.join(self.tmp, folder)):
                for name in files:
                    self.assertFalse(name.upper().endswith(".NOT") and os.path.getsize(os.path.join(root, name)) > LIMIT,
                                     name)
                    size = os.path.getsize(os.path.join(root, name))
                    held, largest = held + size, max(largest, size)
        self.assertLess(largest, LIMIT * 4)
        self.assertLess(held, self.size // 2)


if __name__ == "__main__":
    unittest.main()
