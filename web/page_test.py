#!/usr/bin/env python3
"""The page in headless Chromium, opened from disk and driven by Selenium: each text is
chosen through the file input and the page's output compared with what the programs of
the native build print for the same text, settings and terms. No request may leave the
page but for file:, data: and blob: URLs.

page_test.py PAGE.html NATIVE_BUILD_DIR [unittest options]
"""
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

PAGE = pathlib.Path(sys.argv[1]).resolve()
BUILD = pathlib.Path(sys.argv[2]).resolve()
del sys.argv[1:3]
SOURCE = pathlib.Path(__file__).resolve().parent.parent
OMIT = (SOURCE / "examples" / "TALQUILL.OMT").read_bytes()
FORMATS = ["text", "markdown", "html", "latex", "docbook", "troff", "tql"]
# What this build of tqprint can do, as the page learns it from the help.
HELP = subprocess.run([str(BUILD / "tqprint"), "--help"], capture_output=True).stdout.decode()
BUSY = ("", "working")


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options)


class Settings:
    """What the page is set to, and the same as the programs' arguments."""

    def __init__(self, first="1", lines="", omit=OMIT, terms=b"", fmt="text", style="expanded", ranges="3",
                 sort="letter", fold=False):
        self.first, self.lines, self.omit, self.terms = first, lines, omit, terms
        self.fmt, self.style, self.ranges, self.sort, self.fold = fmt, style, ranges, sort, fold


def native(text_name, text, s):
    """What the programs give in a fresh directory: the page's status, output and messages."""
    with tempfile.TemporaryDirectory() as d:
        d = pathlib.Path(d)
        (d / text_name).write_bytes(text)
        (d / "TALQUILL.OMT").write_bytes(s.omit)
        (d / "terms.txt").write_bytes(s.terms)
        index = re.sub(r"\.[^.]*$", "", text_name) + ".tql"
        book = [str(BUILD / "tqbook"), "-q", "--omit=TALQUILL.OMT", "-o", index, text_name, s.first or "1"]
        if s.lines:
            book.append(s.lines)
        ran = subprocess.run(book, cwd=d, capture_output=True)
        if ran.returncode != 0:
            return ran.stderr.decode().rstrip(), "", ""
        if s.fmt == "tql":
            return "done", (d / index).read_bytes().decode(), ""
        words = [str(BUILD / "tqprint"), "--format=" + s.fmt, "--range-style=" + s.style, "--ranges=" + s.ranges,
                 "--sort=" + s.sort] + (["--fold"] if s.fold else [])
        if s.terms.strip():
            words.append("--terms=terms.txt")
        if "--text" in HELP:
            words += text_options(text_name, s)
        with open(d / "printed", "wb") as out:  # a file, as the page takes its output
            ran = subprocess.run(words + [index], cwd=d, stdout=out, stderr=subprocess.PIPE)
        printed = (d / "printed").read_bytes().decode()
        if ran.returncode != 0:
            return ran.stderr.decode().rstrip(), printed, ""
        return "done", printed, ran.stderr.decode()


def text_options(text_name, s):
    """tqprint's options for the text itself, as the page gives them."""
    lines = ["--lines-per-page=" + s.lines] if s.lines else []
    return ["--text=" + text_name, "--first-page=" + (s.first or "1")] + lines + ["--omit=TALQUILL.OMT"]


def kjv_text():
    """The King James text as the C++ tests read it: verses without labels, a form feed
    between chapters; None without Debian's bible-kjv."""
    if not shutil.which("bible"):
        return None
    raw = subprocess.run(["bible", "-f", "gen1:1-rev22:21"], capture_output=True).stdout.decode("latin-1")
    book, chapter = [], None
    for line in raw.split("\n"):
        blank, colon = line.find(" "), line.find(":")
        if blank < 0 or colon < 0 or colon > blank:
            continue
        if chapter is not None and line[:colon] != chapter:
            book.append("\f")
        chapter = line[:colon]
        book.append(line[blank + 1:] + "\n")
    return "".join(book).encode("latin-1")


def pdf_of(pages):
    """A PDF of those pages, each a list of lines set in Helvetica, one below the other."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for lines in pages:
        text = b"BT /F1 12 Tf 72 720 Td 14 TL " + b" ".join(b"(" + l.encode() + b") Tj T*" for l in lines) + b" ET"
        objects.append(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(text), text))
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>"
                       b" /Contents %d 0 R >>" % len(objects))
        kids.append(b"%d 0 R" % len(objects))
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % len(pages)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (n, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = start_browser()
        cls.browser.get(PAGE.as_uri())
        # The log sees the page's own request: it would see any other.
        assert PAGE.as_uri() in str(cls.browser.get_log("performance")), "no requests are logged"
        # A request the page's content policy stops is never sent, so never logged: it is
        # a violation of the policy, which is counted too.
        cls.browser.execute_script("window.refused = []; document.addEventListener('securitypolicyviolation',"
                                   " (e) => window.refused.push(e.blockedURI + ' ' + e.violatedDirective))")
        cls.files = tempfile.TemporaryDirectory()
        cls.chosen = 0

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.files.cleanup()

    def tearDown(self):
        self.assertEqual(self.foreign_requests(), [])
        self.assertEqual(self.js("return window.refused"), [])

    def foreign_requests(self):
        urls = []
        for entry in self.browser.get_log("performance"):
            event = json.loads(entry["message"])["message"]
            if event["method"] == "Network.requestWillBeSent":
                url = event["params"]["request"]["url"]
                if not re.match(r"(file|data|blob):", url):
                    urls.append(url)
        return urls

    def js(self, script, *args):
        return self.browser.execute_script(script, *args)

    def set_controls(self, s):
        for id, value in (("first-page", s.first), ("lines-per-page", s.lines), ("omit", s.omit.decode()),
                          ("terms", s.terms.decode()), ("format", s.fmt), ("range-style", s.style),
                          ("ranges", s.ranges), ("sort", s.sort)):
            self.js("const e = document.getElementById(arguments[0]); if (e.value !== arguments[1]) {"
                    " e.value = arguments[1]; e.dispatchEvent(new Event('change')); }", id, value)
        self.js("const e = document.getElementById('fold'); if (e.checked !== arguments[0]) {"
                " e.checked = arguments[0]; e.dispatchEvent(new Event('change')); }", s.fold)

    def wait_done(self):
        """The status once the page is no longer busy: read once each time, as it may change
        between two reads."""
        def finished(_):
            text = self.js("return document.getElementById('status').textContent")
            return None if text in BUSY or text.startswith("reading ") else text
        return WebDriverWait(self.browser, 240, poll_frequency=0.05).until(finished)

    def shown(self):
        """The page's status, output and messages, once it is done."""
        status = self.wait_done()
        return status, self.js("return document.getElementById('output').textContent"), \
            self.js("return document.getElementById('messages').textContent")

    def choose(self, name, data, s):
        """The text chosen through the file input, under settings s: what the page shows."""
        self.set_controls(s)
        if self.chosen:
            self.wait_done()  # what the new settings sent for the text before is over
        PageTest.chosen += 1
        path = pathlib.Path(self.files.name) / str(self.chosen) / name
        path.parent.mkdir()
        path.write_bytes(data)
        self.js("document.getElementById('status').textContent = ''; document.getElementById('text-file').value = ''")
        self.browser.find_element(By.ID, "text-file").send_keys(str(path))
        return self.shown()

    def change(self, s):
        """New settings for the text chosen last: what the page shows then."""
        self.js("document.getElementById('status').textContent = ''")
        self.set_controls(s)
        return self.shown()

    def assert_as_native(self, name, text, s, shown=None):
        shown = shown or self.choose(name, text, s)
        self.assertEqual(shown, native(name, text, s), "%s as %s" % (name, s.fmt))

    def test_small_book_in_every_format_and_range_style(self):
        book = (SOURCE / "examples" / "SAMPLE.TXT").read_bytes()
        self.assert_as_native("SAMPLE.TXT", book, Settings())
        styles = ["chicago", "minimal", "expanded"]
        for n, fmt in enumerate(FORMATS):
            s = Settings(fmt=fmt, style=styles[n % 3], ranges=str(n % 4), fold=n % 2 == 1)
            with self.subTest(fmt=fmt):
                self.assert_as_native("SAMPLE.TXT", book, s, self.change(s))

    def test_download_is_the_output_byte_for_byte(self):
        book = (SOURCE / "examples" / "SAMPLE.TXT").read_bytes()
        for fmt, name in (("tql", "SAMPLE.tql"), ("html", "SAMPLE-index.html")):
            with self.subTest(fmt=fmt):
                shown = self.choose("SAMPLE.TXT", book, Settings(fmt=fmt))
                link = self.browser.find_element(By.ID, "download")
                self.assertEqual(link.get_attribute("download"), name)
                saved = self.browser.execute_async_script(
                    "const done = arguments[0]; fetch(document.getElementById('download').href)"
                    ".then((r) => r.arrayBuffer()).then((b) => done(Array.from(new Uint8Array(b))))")
                self.assertEqual(bytes(saved), shown[1].encode())
                self.assertEqual(bytes(saved).decode(), native("SAMPLE.TXT", book, Settings(fmt=fmt))[1])

    def test_pages_by_lines_and_an_own_omit_list(self):
        book = (SOURCE / "examples" / "SAMPLE.TXT").read_bytes()
        s = Settings(first="7", lines="4", omit=b"KEEPER LEDGER\nLAMP")
        shown = self.choose("SAMPLE.TXT", book, s)
        self.assertNotRegex(shown[1], r"(?m)^(keeper|ledger|lamp),")
        self.assert_as_native("SAMPLE.TXT", book, s, shown)
        self.assert_as_native("SAMPLE.TXT", book, Settings(first="-2"), self.change(Settings(first="-2")))

    def test_king_james_text(self):
        text = kjv_text()
        if text is None:
            self.skipTest("the bible command (Debian's bible-kjv) is not installed")
        self.js("window.shownProgress = []; new MutationObserver(() => window.shownProgress.push("
                "document.getElementById('progress').value)).observe(document.getElementById('progress'),"
                " { attributes: true })")
        self.assert_as_native("kjv.txt", text, Settings())
        self.assertTrue(any(0 < v < 1 for v in self.js("return window.shownProgress")), "no progress shown")
        terms = b"Jerusalem\nKings and princes: KING KINGS PRINCE PRINCES\n  of Judah: JUDAH\nRulers; see Kings and princes\n"
        s = Settings(terms=terms, fmt="html")
        self.assert_as_native("kjv.txt", text, s, self.change(s))

    def test_utf8_text_and_terms_with_phrases_and_sub_entries(self):
        text = ("Café Ürsula sailed the fjord at dawn.\nThe café kept its ledger; naïve sailors paid.\f"
                "Ürsula's ledger counted the sailors’ debts — every one.\f"
                "The fjord froze; the café closed; the ledger stayed.\n").encode()
        terms = ("# our own entries\nCafé life: CAFE LEDGER\n  débts: DEBTS\nFjörd: FJORD; see also Café life\n"
                 "Sailors: SAILORS SAILED\nShips; see Sailors\n").encode()
        for fmt, sort, fold in (("text", "letter", False), ("latex", "word", True), ("docbook", "word", False)):
            with self.subTest(fmt=fmt):
                s = Settings(terms=terms, fmt=fmt, sort=sort, fold=fold)
                self.assert_as_native("utf8.txt", text, s)

    def test_terms_with_errors_give_the_programs_messages(self):
        book = (SOURCE / "examples" / "SAMPLE.TXT").read_bytes()
        cases = [
            b"keeper\nLamps: LAMP\n  : NOTHING\n",             # an entry with no text
            b"keeper\nFog: FOG\nLedger: LEDGER ledger 123\n",  # not a word, and one not in the index
            b"  an indented line first\nkeeper\n",
            b"Lamps; see Nowhere\n",
        ]
        self.choose("SAMPLE.TXT", book, Settings())
        for terms in cases:
            with self.subTest(terms=terms):
                s = Settings(terms=terms)
                shown = self.change(s)
                self.assertRegex(shown[0] + shown[2], r"terms\.txt:\d+:")
                self.assert_as_native("SAMPLE.TXT", book, s, shown)

    def test_omit_list_that_does_not_fit(self):
        s = Settings(omit=b"KEEPER EXTRAORDINARILY")
        shown = self.choose("SAMPLE.TXT", (SOURCE / "examples" / "SAMPLE.TXT").read_bytes(), s)
        self.assertIn("TALQUILL.OMT", shown[0])
        self.assert_as_native("SAMPLE.TXT", (SOURCE / "examples" / "SAMPLE.TXT").read_bytes(), s, shown)

    def test_pdf_pages_are_its_own(self):
        pages = [["The harbour lantern burned all night."], ["Nothing but gulls."],
                 ["The lantern keeper wrote the harbour ledger.", "Rain."], ["A ledger of gulls."]]
        pdf = pdf_of(pages)
        s = Settings(first="3")
        shown = self.choose("harbour.pdf", pdf, s)
        self.assertEqual(shown[0], "done")
        for entry in ("harbour, 3, 5", "lantern, 3, 5", "ledger, 5, 6", "gulls, 4, 6", "nothing, 4"):
            self.assertIn(entry + "\n", shown[1])
        if not shutil.which("pdftotext"):
            self.skipTest("pdftotext (Debian's poppler-utils) is not installed")
        with tempfile.TemporaryDirectory() as d:
            (pathlib.Path(d) / "harbour.pdf").write_bytes(pdf)
            subprocess.run(["pdftotext", "harbour.pdf"], cwd=d, check=True)
            text = (pathlib.Path(d) / "harbour.txt").read_bytes()
        self.assertEqual(shown, native("harbour.txt", text, s))

    def test_suggest_fills_the_terms_as_tqprint_suggests_them(self):
        book = (SOURCE / "examples" / "SAMPLE.TXT").read_bytes()
        self.choose("SAMPLE.TXT", book, Settings())
        button = self.browser.find_element(By.ID, "suggest")
        if "--suggest" not in HELP:
            self.assertFalse(button.is_enabled())
            self.assertIn("not available", button.get_attribute("title"))
            return
        with tempfile.TemporaryDirectory() as d:
            (pathlib.Path(d) / "SAMPLE.TXT").write_bytes(book)
            (pathlib.Path(d) / "TALQUILL.OMT").write_bytes(OMIT)
            suggested = subprocess.run([str(BUILD / "tqprint"), "--suggest"] + text_options("SAMPLE.TXT", Settings()),
                                       cwd=d, capture_output=True, check=True).stdout
        self.js("document.getElementById('status').textContent = ''")
        button.send_keys(Keys.ENTER)  # by the keyboard, as any control
        shown = self.shown()
        self.assertEqual(self.js("return document.getElementById('terms').value"), suggested.decode())
        self.assertEqual(shown, native("SAMPLE.TXT", book, Settings(terms=suggested)))

    def test_every_control_is_labelled_and_reached_by_the_keyboard(self):
        controls = ["text-file", "first-page", "lines-per-page", "omit", "terms", "sort", "fold", "format", "range-style",
                    "ranges", "output"]
        for id in controls + ["suggest", "download", "status"]:
            self.assertTrue(self.js("return document.getElementById(arguments[0]) !== null", id), id)
        for id in controls[:-1]:
            self.assertTrue(self.js("return document.querySelector('label[for=\"' + arguments[0] + '\"]') !== null", id), id)
        self.js("document.activeElement.blur()")
        reached = []
        for _ in range(40):
            ActionChains(self.browser).send_keys(Keys.TAB).perform()
            reached.append(self.js("return document.activeElement.id"))
        for id in controls:
            self.assertIn(id, reached)


if __name__ == "__main__":
    unittest.main(verbosity=2)
