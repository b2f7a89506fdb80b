"""QZSERVE over HTTPS in headless Chromium, with a certificate made by
`serve --make-cert`: the browser, trusting that certificate's key alone,
opens the archive by the certificate's name and a client's page with every
image; a name made to lead to the server (DNS rebinding, done here by the
browser's own host resolver) gets nothing; and a print from the page goes
through, its origin the server's own scheme and name. Arguments: the
build's bin folder."""

import base64
import hashlib
import os
import shutil
import ssl
import sys
import time
import unittest

import serve_support as support

BIN = sys.argv.pop(1)

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402


def der_parts(der):
    """The (tag, whole element) of each element of a DER sequence's body."""
    parts, at = [], 0
    while at < len(der):
        tag, length, start = der[at], der[at + 1], at + 2
        if length & 0x80:
            count = length & 0x7F
            length, start = int.from_bytes(der[start:start + count], "big"), start + count
        parts.append((tag, der[at:start + length]))
        at = start + length
    return parts


def body(element):
    length = element[1]
    return element[2 + (length & 0x7F if length & 0x80 else 0):]


def spki_hash(cert_path):
    """The base-64 SHA-256 of the certificate's SubjectPublicKeyInfo, as
    Chromium's --ignore-certificate-errors-spki-list takes it."""
    with open(cert_path) as f:
        der = ssl.PEM_cert_to_DER_cert(f.read())
    tbs = der_parts(body(der_parts(der)[0][1]))[0][1]
    fields = der_parts(body(tbs))
    if fields[0][0] == 0xA0:  # the version, before the serial number
        fields = fields[1:]
    return base64.b64encode(hashlib.sha256(fields[5][1]).digest()).decode()


class ServeTlsBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = support.new_tmp()
        cls.archive = os.path.join(cls.tmp, "archive")
        os.makedirs(cls.archive)
        written = support.run(BIN, "QZMAIN", "write", os.path.join(support.SAMPLES, "quill.json"), "--base",
                              os.path.join(cls.archive, "QUILL"))
        assert written.returncode == 0, written.stderr
        home = os.path.join(cls.tmp, "home")
        made = support.run(BIN, "QZMAIN", "serve", "--make-cert", "--name", "archive.office.test", "--home", home)
        assert made.returncode == 0, made.stderr
        cls.printed = os.path.join(cls.tmp, "office.prn")
        cls.devices = os.path.join(cls.tmp, "devices.json")
        with open(cls.devices, "w") as f:
            f.write('{"OFFICE:": "%s"}' % cls.printed)
        cls.server = support.Server(BIN, cls.archive, cls.devices, cls.tmp, home=home,
                                    more=["--cert", os.path.join(home, "server.crt"),
                                           "--key", os.path.join(home, "server.key")])
        cls.browser = support.headless_chromium(
            "--ignore-certificate-errors-spki-list=" + spki_hash(os.path.join(home, "server.crt")),
            "--host-resolver-rules=MAP archive.office.test 127.0.0.1, MAP rebound.example 127.0.0.1")

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        status, said = cls.server.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)
        assert status == 0, said

    def test_archive_by_the_certificates_name(self):
        own = "https://archive.office.test:%d/" % self.server.port
        self.browser.get(own)
        rows = [row.get_attribute("data-base") for row in self.browser.find_elements(By.CSS_SELECTOR, "tr.client")]
        self.assertEqual(rows, ["QUILL"])
        self.browser.get(own + "clients/QUILL/")
        images = self.browser.find_elements(By.CSS_SELECTOR, "img.page")
        self.assertGreater(len(images), 0)
        # Loaded as they come into view.
        script = "return arguments[0].complete && arguments[0].naturalWidth > 0"
        for image in images:
            self.browser.execute_script("arguments[0].scrollIntoView()", image)
            end = time.time() + 120
            while not self.browser.execute_script(script, image) and time.time() < end:
                time.sleep(0.1)
            self.assertTrue(self.browser.execute_script(script, image))
        self.browser.execute_script("window.scrollTo(0, 0)")
        Select(self.browser.find_element(By.NAME, "device")).select_by_value("OFFICE:")
        self.browser.find_element(By.CSS_SELECTOR, "#print button").click()
        WebDriverWait(self.browser, 60).until(lambda b: b.find_elements(By.ID, "yes"))
        self.browser.find_element(By.ID, "yes").click()
        summary = WebDriverWait(self.browser, 300).until(lambda b: b.find_elements(By.ID, "summary"))[0]
        self.assertIn("printed", summary.text)
        self.assertGreater(os.path.getsize(self.printed), 0)

    def test_a_rebound_name_gets_nothing(self):
        self.browser.get("https://rebound.example:%d/" % self.server.port)
        self.assertNotIn("QUILL", self.browser.page_source)
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "tr.client"), [])


if __name__ == "__main__":
    unittest.main()
