"""QZSERVE with accounts in headless Chromium: a client's address leads to
the sign-in page; the account, its password and the six-digit code computed
from the key `QZMAIN users add` printed sign in and lead back to that
client; the session's cookie is HttpOnly and SameSite=Strict; a preparer
prints once, and reloading the result prints nothing more; an admin reads the audit trail; sign-out ends
the session. Arguments: the build's bin folder."""

import os
import shutil
import sys
import unittest

import serve_support as support

BIN = sys.argv.pop(1)
PASSWORD = "a browser's long password"

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402


class SignInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = support.new_tmp()
        cls.archive = os.path.join(cls.tmp, "archive")
        support.write_samples(BIN, cls.archive)
        cls.home = os.path.join(cls.tmp, "home")
        cls.keys = {name: support.add_account(BIN, cls.home, name, role, PASSWORD)
                    for name, role in (("pia", "preparer"), ("ann", "admin"))}
        cls.printed = os.path.join(cls.tmp, "office.prn")
        devices = os.path.join(cls.tmp, "devices.json")
        with open(devices, "w") as f:
            f.write('{"OFFICE:": "%s"}' % cls.printed)
        cls.server = support.Server(BIN, cls.archive, devices, cls.tmp, home=cls.home)
        cls.browser = support.headless_chromium("--window-size=1280,900")

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        status, said = cls.server.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)
        assert status == 0, said

    def until(self, condition, seconds=120):
        return WebDriverWait(self.browser, seconds).until(lambda b: condition(b))

    def sign_in(self, name):
        fields = {field: self.browser.find_element(By.ID, field) for field in ("account", "password", "code")}
        self.assertEqual([fields[f].get_attribute("autocomplete") for f in ("account", "password", "code")],
                         ["username", "current-password", "one-time-code"])
        fields["account"].send_keys(name)
        fields["password"].send_keys(PASSWORD)
        fields["code"].send_keys(support.totp(self.keys[name][0]))
        self.browser.find_element(By.ID, "go").click()

    def test_sign_in_print_once_and_sign_out(self):
        b = self.browser
        b.delete_all_cookies()
        b.get(self.server.url + "clients/HOUSEHOLD/")
        self.until(lambda b: b.find_elements(By.ID, "sign-in"))
        self.assertNotIn("HOUSEHOLD", b.find_element(By.TAG_NAME, "body").text.upper())
        self.sign_in("pia")
        self.until(lambda b: b.find_elements(By.ID, "print"))
        self.assertTrue(b.current_url.endswith("/clients/HOUSEHOLD/"), b.current_url)
        self.assertEqual(b.find_element(By.ID, "signed-in").text, "pia")
        cookie = b.get_cookie("qz_session")
        self.assertTrue(cookie["httpOnly"])
        self.assertEqual(cookie["sameSite"], "Strict")
        self.assertEqual(b.execute_script("return document.cookie"), "")  # out of the page's scripts' reach

        Select(b.find_element(By.NAME, "device")).select_by_value("OFFICE:")
        b.find_element(By.CSS_SELECTOR, "#print button").click()
        self.until(lambda b: b.find_elements(By.ID, "yes"))
        b.find_element(By.ID, "yes").click()
        summary = self.until(lambda b: b.find_elements(By.ID, "summary"), 300)[0]
        self.assertIn("12 printed", summary.text)
        with open(self.printed, "rb") as f:
            once = f.read()
        self.assertIn("/printed/", b.current_url)
        b.refresh()  # the result again, no print (the form sent again: in accounts_test.py)
        self.until(lambda b: b.find_elements(By.ID, "summary"))
        self.assertIn("12 printed", b.find_element(By.ID, "summary").text)
        with open(self.printed, "rb") as f:
            self.assertEqual(f.read(), once)

        # No audit trail for a preparer.
        b.get(self.server.url + "audit")
        self.assertIn("only an admin", b.find_element(By.ID, "message").text)
        b.get(self.server.url)
        b.find_element(By.ID, "sign-out").click()
        self.until(lambda b: b.find_elements(By.ID, "sign-in"))
        b.get(self.server.url + "clients/HOUSEHOLD/")
        self.until(lambda b: b.find_elements(By.ID, "sign-in"))

    def test_admin_reads_the_audit_trail(self):
        b = self.browser
        b.delete_all_cookies()
        b.get(self.server.url + "audit")
        self.until(lambda b: b.find_elements(By.ID, "sign-in"))
        self.sign_in("ann")
        table = self.until(lambda b: b.find_elements(By.ID, "audit"))[0]
        self.assertIn("whole", b.find_element(By.ID, "chain").text)
        rows = [row.text for row in table.find_elements(By.CSS_SELECTOR, "tbody tr")]
        self.assertTrue(any("ann" in row and "sign-in" in row and "done" in row for row in rows), rows)


if __name__ == "__main__":
    unittest.main()
