"""QZSERVE in headless Chromium as an office uses it, on the samples and
130 more clients: the list in pages, the search by each kind people type
(and without JavaScript), every column sorted both ways, the Forms column
of a client printed from the shared values alone, a client's index of
forms and its page images loaded as they come into view, one form
printed, the printer menu, a phone's width, and the labels and landmarks.
Argument: the build's bin folder."""

import json
import os
import re
import shutil
import sys
import time
import unicodedata
import unittest
import urllib.parse

import serve_support as support

BIN = sys.argv.pop(1)

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

EXTRA = 130
# (base, names, number) of clients the search must find by every kind.
ADA = ("ASHBY01", "Ada Ashby", "219-44-1870")
ZOE = ("ANGS02", "Zoë Ångström-Lund", "305-12-7766")


def wait_for(condition, what, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("waited in vain for " + what)


def add_client(archive, base, names, number):
    """A copy of QUILL's files under `base`, its kept names and number its own."""
    for ending in (".FOR", ".CLI"):
        shutil.copy(os.path.join(archive, "QUILL" + ending), os.path.join(archive, base + ending))
    with open(os.path.join(archive, "QUILL.state.json")) as f:
        state = json.load(f)
    state["returnNames"] = names
    state["taxpayerName"] = names
    state["taxpayerSsn"] = number
    with open(os.path.join(archive, base + ".state.json"), "w") as f:
        json.dump(state, f)


class OfficeBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = support.new_tmp()
        cls.archive = os.path.join(cls.tmp, "archive")
        support.write_samples(BIN, cls.archive)
        add_client(cls.archive, *ADA)
        add_client(cls.archive, *ZOE)
        for k in range(EXTRA):
            add_client(cls.archive, "OFF%04d" % k, "Pat Client%03d" % k, "500-00-%04d" % k)
        cls.total = len(support.sample_clients()) + 2 + EXTRA
        cls.printed = os.path.join(cls.tmp, "front.prn")
        cls.devices = os.path.join(cls.tmp, "devices.json")
        with open(cls.devices, "w") as f:
            json.dump({"BACK:": os.path.join(cls.tmp, "back.prn"), "FRONT:": cls.printed,
                       "GONE:": os.path.join(cls.tmp, "no-such-folder", "out.prn")}, f)
        cls.server = support.Server(BIN, cls.archive, cls.devices, cls.tmp, extra=("--default-printer", "FRONT:"))
        cls.browser = support.headless_chromium("--window-size=1280,900")

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        status, said = cls.server.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)
        assert status == 0, said

    def setUp(self):
        self.browser.set_window_size(1280, 900)

    def open(self, target=""):
        self.browser.get(self.server.url + target.lstrip("/"))

    def rows(self):
        """(base, the row's text) of each row shown, read at one moment."""
        return self.browser.execute_script(
            "return Array.from(document.querySelectorAll('#clients tr.client'))"
            ".filter(function (row) { return row.offsetParent !== null; })"
            ".map(function (row) { return [row.dataset.base, row.innerText]; });")

    def bases(self):
        return [base for base, _ in self.rows()]

    def count(self):
        return self.browser.execute_script("var c = document.getElementById('count'); return c ? c.innerText : '';")

    def test_pages_of_the_list(self):
        self.open()
        self.assertEqual(len(self.bases()), 50)
        self.assertIn("Clients 1–50 of %d" % self.total, self.count())
        first = self.bases()
        self.assertEqual(first, sorted(first))
        self.browser.find_element(By.ID, "next").click()
        wait_for(lambda: "Clients 51–100" in self.count(), "the second page")
        second = self.bases()
        self.assertEqual(len(second), 50)
        self.assertFalse(set(first) & set(second))
        self.assertGreater(second[0], first[-1])
        self.browser.find_element(By.ID, "previous").click()
        wait_for(lambda: self.bases() == first, "the first page again")
        Select(self.browser.find_element(By.ID, "size")).select_by_visible_text("25")
        wait_for(lambda: len(self.bases()) == 25, "a page of 25")
        self.assertIn("Clients 1–25 of %d" % self.total, self.count())
        # The last page holds what is left, with no next.
        pages = -(-self.total // 100)
        self.open("/?size=100&page=%d" % (pages + 5))
        self.assertEqual(len(self.bases()), self.total - 100 * (pages - 1))
        self.assertFalse(self.browser.find_elements(By.ID, "next"))

    def test_search_by_each_kind(self):
        cases = [("ada ashby", ADA[0]), ("Ashby, Ada", ADA[0]), ("ASHBY ada", ADA[0]), ("219441870", ADA[0]),
                 ("219-44-1870", ADA[0]), ("1870", ADA[0]), ("ashby01", ADA[0]), ("zoe angstrom", ZOE[0]),
                 ("Ångström-Lund, Zoë", ZOE[0]), ("lund", ZOE[0]), ("3051", ZOE[0])]
        for query, base in cases:
            with self.subTest(query=query):
                self.open("/?q=" + urllib.parse.quote(query))
                self.assertIn(base, self.bases())
                self.assertLess(len(self.bases()), 5)
        # A form by its number: every client found prints it, and only those.
        for query in ("8615", "Form 8615"):
            with self.subTest(query=query):
                self.open("/?q=" + urllib.parse.quote(query) + "&size=200")
                rows = self.rows()
                self.assertGreater(len(rows), 0)
                for base, text in rows:
                    self.assertIn("Form 8615", text, base)
        self.open("/?q=nobody+like+this")
        self.assertEqual(self.bases(), [])
        self.assertIn("No client matches “nobody like this”", self.count())

    def test_search_narrows_as_one_types(self):
        self.open()
        box = self.browser.find_element(By.ID, "search")
        box.send_keys("Ashby, A")
        wait_for(lambda: self.bases() == [ADA[0]], "the list to narrow to Ada Ashby")
        self.assertIn("q=Ashby", self.browser.current_url)  # the address says what is shown
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys("zzz nobody")
        wait_for(lambda: "No client matches" in self.count(), "the word that none matches")

    def test_every_column_sorts_both_ways(self):
        # The key each column sorts by, as its cells show it.
        def last_name(text):
            names = text.split("\t")[1]
            if names == "names not kept":
                return "~"
            plain = unicodedata.normalize("NFKD", names).encode("ascii", "ignore").decode().lower()
            words = [re.sub(r"[^a-z0-9]", "", w) for w in plain.split()]
            words = [w for w in words if w and w not in ("jr", "sr", "ii", "iii", "iv")]
            return words[-1] if words else "~"

        self.open("/?size=200")
        headings = self.browser.find_elements(By.CSS_SELECTOR, "#clients thead th a")
        self.assertEqual(len(headings), 7)
        # Read and clicked in one script each: the table is replaced as it sorts.
        sorted_as = "var th = document.querySelector('#clients thead th:nth-child(' + arguments[0] + ')');" \
                    " return th ? th.getAttribute('aria-sort') : null;"
        click = "document.querySelector('#clients thead th:nth-child(' + arguments[0] + ') a').click();"
        for index in range(1, 8):
            for direction in ("ascending", "descending"):
                with self.subTest(column=index, direction=direction):
                    before = self.browser.execute_script(sorted_as, index)
                    self.browser.execute_script(click, index)
                    wait_for(lambda: self.browser.execute_script(sorted_as, index) not in (None, before)
                             or (before is not None and self.browser.execute_script(sorted_as, index) != before),
                             "the sort")
                    if self.browser.execute_script(sorted_as, index) != direction:
                        self.browser.execute_script(click, index)
                        wait_for(lambda: self.browser.execute_script(sorted_as, index) == direction, "the other way")
                    wait_for(lambda: len(self.bases()) == min(200, self.total), "the sorted rows")
        # Names by last name, both ways (those without names after either
        # way); the base either way.
        self.open("/?sort=name&dir=asc&size=200")
        ascending = [last_name(text) for _, text in self.rows()]
        self.assertEqual(ascending, sorted(ascending))
        self.assertLess(self.bases().index(ADA[0]), self.bases().index("OFF0000"))  # Ashby before Client000
        self.open("/?sort=name&dir=desc&size=200")
        descending = [last_name(text) for _, text in self.rows()]
        self.assertEqual(descending, sorted(descending, reverse=True))
        self.open("/?sort=base&dir=desc&size=200")
        self.assertEqual(self.bases(), sorted(self.bases(), reverse=True))

    def test_forms_column_of_shared_values_only(self):
        # ALTMIN's directory holds no form: its Forms are those printed from
        # the shared values it holds values of (Form 6251's lines, none of
        # Form 1040EZ's), as its page shows them printed.
        self.open("/?q=altmin")
        rows = dict(self.rows())
        self.assertIn("ALTMIN", rows)
        self.assertIn("Form 6251, alternative minimum tax", rows["ALTMIN"])
        self.assertNotIn("Form 1040EZ", rows["ALTMIN"])
        self.open("/clients/ALTMIN/")
        indexed = [a.text for a in self.browser.find_elements(By.CSS_SELECTOR, "nav.index a")]
        self.assertIn("Form 6251, alternative minimum tax", indexed)
        listed = [line for line in rows["ALTMIN"].split("\n") if line.startswith("Form ")]
        for form in listed:
            self.assertTrue(any(form.startswith(title) or title.startswith(form.split(",")[0])
                                for title in indexed), form)

    def test_index_and_lazy_images(self):
        self.open("/clients/HOUSEHOLD/")
        links = self.browser.find_elements(By.CSS_SELECTOR, "nav.index a")
        printed = self.browser.find_elements(By.CSS_SELECTOR, "section.form[data-outcome=printed]")
        self.assertEqual(len(links), len(printed) + 1)  # and the notepad
        images = self.browser.find_elements(By.CSS_SELECTOR, "img.page")
        for image in images:
            self.assertEqual(image.get_attribute("loading"), "lazy")
        self.assertRegex(images[0].get_attribute("alt"), r"^wage and pension statement listing.*, page 1 of \d+$")
        loaded = "return arguments[0].complete && arguments[0].naturalWidth > 0"
        self.assertFalse(self.browser.execute_script(loaded, images[-1]))
        target = [link for link in links if link.text.startswith("Form 8615")][0]
        target.click()
        self.assertTrue(self.browser.current_url.endswith("#QZP8615"))
        section = self.browser.find_element(By.ID, "QZP8615")
        top = self.browser.execute_script("return arguments[0].getBoundingClientRect().top", section)
        self.assertLess(abs(top), 5)
        image = section.find_element(By.CSS_SELECTOR, "img.page")
        self.assertEqual(image.get_attribute("alt"), "Form 8615, tax for children under 14 with investment income, "
                                                     "page 1 of 1")
        wait_for(lambda: self.browser.execute_script(loaded, image), "the page image in view to load")
        self.assertFalse(self.browser.execute_script(loaded, images[-1]))

    def test_printer_menu_and_one_form_printed(self):
        self.open("/clients/KIDDIE/")
        menu = Select(self.browser.find_element(By.ID, "device"))
        self.assertEqual(menu.first_selected_option.get_attribute("value"), "FRONT:")
        self.assertEqual([o.get_attribute("value") for o in menu.options], ["FRONT:", "BACK:", "GONE:"])
        gone = self.browser.find_element(By.CSS_SELECTOR, ".unreachable[data-printer='GONE:']")
        self.assertFalse(gone.is_displayed())
        menu.select_by_value("GONE:")
        self.assertTrue(gone.is_displayed())
        self.assertIn("no-such-folder", gone.text)
        menu.select_by_value("FRONT:")
        self.browser.find_element(By.CSS_SELECTOR, "#QZP8615 button.print-one").click()
        WebDriverWait(self.browser, 60).until(lambda b: b.find_elements(By.ID, "yes"))
        self.assertIn("Form 8615", self.browser.find_element(By.TAG_NAME, "main").text)
        self.assertFalse(os.path.exists(self.printed))
        self.browser.find_element(By.ID, "yes").click()
        summary = WebDriverWait(self.browser, 300).until(lambda b: b.find_elements(By.ID, "summary"))[0].text
        self.assertIn("QZP8615: printed", summary)
        self.assertNotIn("QZP2210", summary)
        with open(self.printed, "rb") as f:
            self.assertIn(b"8615", f.read())
        # A printer that cannot be reached is said before anything prints.
        self.open("/clients/KIDDIE/")
        Select(self.browser.find_element(By.ID, "device")).select_by_value("GONE:")
        self.browser.find_element(By.CSS_SELECTOR, "#print button").click()
        warning = WebDriverWait(self.browser, 60).until(lambda b: b.find_elements(By.ID, "unreachable"))[0]
        self.assertIn("cannot be reached", warning.text)

    def test_a_phone_width(self):
        self.browser.set_window_size(390, 844)
        width = "return [document.documentElement.scrollWidth, document.documentElement.clientWidth]"
        self.open()
        scroll, client = self.browser.execute_script(width)
        self.assertLessEqual(scroll, client)
        boxes = self.browser.execute_script(
            "return Array.from(document.querySelectorAll('#clients tr.client')).slice(0, 5).map(function (row) {"
            " var box = row.getBoundingClientRect(); return [box.left, box.right, box.height]; })")
        for left, right, height in boxes:
            self.assertGreaterEqual(left, 0)
            self.assertLessEqual(right, client)
        # One client a card: the cards stand one under another.
        self.assertGreater(boxes[1][2], 0)
        tops = self.browser.execute_script(
            "return Array.from(document.querySelectorAll('#clients tr.client')).slice(0, 2).map(function (row) {"
            " return row.getBoundingClientRect().top; })")
        self.assertGreaterEqual(tops[1] - tops[0], boxes[0][2])
        self.open("/clients/HOUSEHOLD/")
        scroll, client = self.browser.execute_script(width)
        self.assertLessEqual(scroll, client)
        image = self.browser.find_element(By.CSS_SELECTOR, "img.page")
        right = self.browser.execute_script("return arguments[0].getBoundingClientRect().right", image)
        self.assertLessEqual(right, client)
        link = image.find_element(By.XPATH, "..")
        self.assertEqual(link.get_attribute("href"), image.get_attribute("src"))  # opens full size

    def test_sorting_at_a_phone_width(self):
        self.browser.set_window_size(390, 844)
        self.open()
        heads = self.browser.find_element(By.CSS_SELECTOR, "#clients thead")
        self.assertEqual(self.browser.execute_script("return arguments[0].getBoundingClientRect().height", heads), 1)
        control = self.browser.find_element(By.ID, "sort")
        self.assertTrue(control.is_displayed())
        for name, label in (("sort", "Sort by"), ("dir", "Order")):
            self.assertEqual(self.browser.find_element(By.CSS_SELECTOR, "label[for=%s]" % name).text, label)
        expected = {}
        for order in ("name desc", "forms asc", "base desc"):
            column, direction = order.split()
            self.open("/?sort=%s&dir=%s" % (column, direction))
            expected[order] = self.bases()
        self.open()
        for order in ("name desc", "forms asc", "base desc"):
            column, direction = order.split()
            with self.subTest(order=order):
                Select(self.browser.find_element(By.ID, "sort")).select_by_value(column)
                Select(self.browser.find_element(By.ID, "dir")).select_by_value(direction)
                wait_for(lambda: self.bases() == expected[order], "the list sorted by " + order)
                self.assertIn("sort=%s&dir=%s" % (column, direction), self.browser.current_url)
        # A search keeps the order chosen.
        box = self.browser.find_element(By.ID, "search")
        box.send_keys("client01")
        wait_for(lambda: 0 < len(self.bases()) < 50, "the search")
        self.assertEqual(self.bases(), sorted(self.bases(), reverse=True))
        self.browser.set_window_size(1280, 900)
        self.assertFalse(self.browser.find_element(By.ID, "sort").is_displayed())

    def test_a_visible_state_while_pages_are_drawn(self):
        # Every page is drawn here: the browser forgets them after, for the
        # other tests' lazy images.
        self.addCleanup(self.browser.execute_cdp_cmd, "Network.clearBrowserCache", {})
        self.open("/clients/HOUSEHOLD/")
        sheets = self.browser.find_elements(By.CSS_SELECTOR, "a.sheet")
        state = self.browser.find_element(By.ID, "drawing")
        self.assertEqual((state.get_attribute("role"), state.get_attribute("aria-live")), ("status", "polite"))
        loaded = "return arguments[0].complete && arguments[0].naturalWidth > 0"
        last = sheets[-1]
        # Far below, not yet drawn: its box says so, its form's pages are busy.
        self.assertFalse(self.browser.execute_script(loaded, last.find_element(By.TAG_NAME, "img")))
        waiting = last.find_element(By.CSS_SELECTOR, ".drawing")
        self.assertRegex(waiting.get_attribute("textContent"), r"^Drawing page \d+ of \d+…$")
        pages = last.find_element(By.XPATH, "..")
        self.assertEqual(pages.get_attribute("aria-busy"), "true")
        self.assertRegex(state.text, r"^Drawing the pages: \d+ of %d drawn" % len(sheets))
        # The words lie in the image's box, seen through it until it is drawn
        # (an opaque page then covers them).
        self.browser.execute_script("arguments[0].scrollIntoView()", last)
        image = last.find_element(By.TAG_NAME, "img")
        self.assertTrue(waiting.is_displayed())
        inside = self.browser.execute_script(
            "var w = arguments[0].getBoundingClientRect(), i = arguments[1].getBoundingClientRect();"
            "return w.top >= i.top && w.bottom <= i.bottom && w.left >= i.left && w.right <= i.right;", waiting, image)
        self.assertTrue(inside)
        self.assertEqual(self.browser.execute_script("return getComputedStyle(arguments[0]).backgroundColor", image),
                         "rgba(0, 0, 0, 0)")
        wait_for(lambda: self.browser.execute_script(loaded, image), "the last page")
        wait_for(lambda: pages.get_attribute("aria-busy") == "false" or len(pages.find_elements(By.TAG_NAME, "img")) > 1,
                 "its form's pages no longer busy")
        for sheet in sheets:
            self.browser.execute_script("arguments[0].scrollIntoView()", sheet)
        wait_for(lambda: state.text == "All %d pages are drawn." % len(sheets), "every page drawn")
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, ".pages[aria-busy=true]"), [])

    def test_labels_language_landmarks_focus(self):
        named = """return Array.from(document.querySelectorAll('input:not([type=hidden]), select, button'))
          .filter(function (c) { var id = c.id; var label = id && document.querySelector('label[for="' + id + '"]');
            return !(label && label.textContent.trim()) && !c.getAttribute('aria-label')
              && !(c.tagName === 'BUTTON' && c.textContent.trim()); })
          .map(function (c) { return c.outerHTML; });"""
        for target in ("/", "/clients/HOUSEHOLD/"):
            with self.subTest(page=target):
                self.open(target)
                self.assertEqual(self.browser.execute_script(named), [])
                self.assertEqual(self.browser.find_element(By.TAG_NAME, "html").get_attribute("lang"), "en")
                self.assertEqual(len(self.browser.find_elements(By.TAG_NAME, "main")), 1)
                self.assertTrue(self.browser.find_elements(By.TAG_NAME, "nav")
                                or self.browser.find_elements(By.CSS_SELECTOR, "[role=search]"))
                for image in self.browser.find_elements(By.CSS_SELECTOR, "img"):
                    self.assertTrue(image.get_attribute("alt"))
                # The focus shows where it is.
                self.browser.find_element(By.TAG_NAME, "body").send_keys(Keys.TAB)
                style = self.browser.execute_script(
                    "var s = getComputedStyle(document.activeElement); return [s.outlineStyle, s.outlineWidth];")
                self.assertNotEqual(style[0], "none")
                self.assertNotEqual(style[1], "0px")


if __name__ == "__main__":
    unittest.main()
