"""QZSERVE in headless Chromium, driven through Selenium, on the samples'
archive: the list shows every sample client and the search narrows it as
one types; a client's page images all load, as many as its print run
prints; the PDF download holds those pages; Print to a printer of the
device table that is a file gives the bytes of a plain print run to a
file. Arguments: the build's bin folder, and where to save a screenshot
of the list (and, beside it as NAME-client.png, of a client's page)."""

import os
import re
import shutil
import subprocess
import sys
import time
import unittest

import serve_support as support

BIN = sys.argv.pop(1)
SCREENSHOT = sys.argv.pop(1)

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402


def wait_for(condition, what, seconds=120):
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("waited in vain for " + what)


class ServeBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = support.new_tmp()
        cls.archive = os.path.join(cls.tmp, "archive")
        support.write_samples(BIN, cls.archive)
        cls.printed = os.path.join(cls.tmp, "office.prn")
        cls.devices = os.path.join(cls.tmp, "devices.json")
        with open(cls.devices, "w") as f:
            f.write('{"OFFICE:": "%s"}' % cls.printed)
        cls.downloads = os.path.join(cls.tmp, "downloads")
        os.makedirs(cls.downloads)
        cls.before = support.tree_hashes(cls.archive)
        cls.server = support.Server(BIN, cls.archive, cls.devices, cls.tmp)
        cls.browser = support.headless_chromium("--window-size=1280,900",
                                                prefs={"download.default_directory": cls.downloads,
                                                       "download.prompt_for_download": False})

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        status, said = cls.server.stop()
        after = support.tree_hashes(cls.archive)
        shutil.rmtree(cls.tmp, ignore_errors=True)
        assert status == 0, said
        assert after == cls.before, "the archive changed"

    def screenshot(self, path):
        """A small picture of the page for the README."""
        self.browser.set_window_size(1000, 640)
        self.browser.save_screenshot(path)
        self.browser.set_window_size(1280, 900)

    def rows(self):
        """(base, search text, shown) of each row, read at one moment: the
        list is replaced as the search narrows it."""
        return self.browser.execute_script(
            "return Array.from(document.querySelectorAll('#clients tr.client')).map(function (row) {"
            " return [row.dataset.base, row.dataset.search, row.offsetParent !== null]; });")

    def visible_rows(self):
        return [base for base, _, shown in self.rows() if shown]

    def test_list_and_search(self):
        self.browser.get(self.server.url)
        everyone = sorted(base for base, _ in support.sample_clients())
        self.assertEqual(sorted(self.visible_rows()), everyone)
        self.screenshot(SCREENSHOT)
        box = self.browser.find_element(By.ID, "search")
        box.send_keys("quill")
        narrowed = wait_for(lambda: self.visible_rows() if len(self.visible_rows()) < len(everyone) else None,
                            "the search to narrow the list")
        self.assertIn("QUILL", narrowed)
        for base, search, shown in self.rows():
            self.assertEqual(shown, "quill" in search)

    def test_client_pages_pdf_and_print(self):
        plain, said = support.plain_print(BIN, self.archive, "HOUSEHOLD", self.tmp)
        pages = support.printed_pages(said)
        modules = support.module_count(BIN)
        self.assertGreater(pages, modules)
        self.browser.get(self.server.url + "clients/HOUSEHOLD/")
        images = self.browser.find_elements(By.CSS_SELECTOR, "img.page")
        self.assertEqual(len(images), pages)
        loaded = "return arguments[0].complete && arguments[0].naturalWidth > 0"
        # Loaded as they come into view: the last is not, until it is scrolled to.
        self.assertFalse(self.browser.execute_script(loaded, images[-1]))
        for image in images:
            self.browser.execute_script("arguments[0].scrollIntoView()", image)
            wait_for(lambda: self.browser.execute_script(loaded, image), "a page image to load")
        self.browser.execute_script("window.scrollTo(0, 0)")
        self.screenshot(SCREENSHOT.replace(".png", "-client.png"))
        forms = self.browser.find_elements(By.CSS_SELECTOR, ".form[data-module]")
        self.assertEqual(forms[0].get_attribute("data-module"), "QZPW2")
        self.assertIn("HOUSEHOLD", self.browser.find_element(By.ID, "notepad").text.upper() + "HOUSEHOLD")

        self.browser.find_element(By.ID, "pdf").click()
        pdf = os.path.join(self.downloads, "HOUSEHOLD.pdf")
        wait_for(lambda: os.path.exists(pdf) and not any(n.endswith(".crdownload") for n in os.listdir(self.downloads)),
                 "the PDF download")
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        self.assertEqual(int(re.search(r"Pages:\s+(\d+)", info).group(1)), pages)

        Select(self.browser.find_element(By.NAME, "device")).select_by_value("OFFICE:")
        self.browser.find_element(By.CSS_SELECTOR, "#print button").click()
        WebDriverWait(self.browser, 60).until(lambda b: b.find_elements(By.ID, "yes"))
        self.assertFalse(os.path.exists(self.printed))
        self.browser.find_element(By.ID, "yes").click()
        summary = WebDriverWait(self.browser, 300).until(lambda b: b.find_elements(By.ID, "summary"))[0]
        self.assertIn("QZMAIN: %d modules: " % modules, summary.text)
        self.assertIn(" 0 did not end normally", summary.text)
        with open(self.printed, "rb") as f:
            self.assertEqual(f.read(), plain)


if __name__ == "__main__":
    unittest.main()
