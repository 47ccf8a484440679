#!/usr/bin/env python3
"""The page's speed against the programs': the whole King James text chosen in the page,
from the file input's change to a complete index in #output (headless Chromium), against
tqprint --text reading the same text natively, and tqbook and tqprint run as the page
runs them, in the same run. The medians of RUNS runs each, and their ratios; the page's
index must be the programs'.

page_bench.py PAGE.html NATIVE_BUILD_DIR RUNS
"""
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
PAGE, BUILD, RUNS = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve(), int(sys.argv[3])
sys.argv[1:] = [str(PAGE), str(BUILD)]
import page_test  # noqa: E402  (reads the same two arguments)

# The change of the file input, caught before the page's own handler sees it, and the
# status's "done": the page's own clock, with none of the driver's round trips.
TIMER = """
window.benchTimes = [];
document.addEventListener('change', (e) => {
  if (e.target.id === 'text-file') window.benchStart = performance.now();
}, true);
new MutationObserver(() => {
  if (document.getElementById('status').textContent === 'done') {
    window.benchTimes.push(performance.now() - window.benchStart);
  }
}).observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
"""


PRINT = ["--format=text", "--range-style=expanded", "--ranges=3", "--sort=letter"]


def native_seconds(text, workdir, jobs):
    """tqbook and tqprint as the page runs them; jobs None: a worker a processor."""
    (workdir / "kjv.txt").write_bytes(text)
    (workdir / "TALQUILL.OMT").write_bytes(page_test.OMIT)
    start = time.perf_counter()
    workers = ["-j", str(jobs)] if jobs else []
    subprocess.run([str(BUILD / "tqbook"), "-q", *workers, "--omit=TALQUILL.OMT", "-o", "kjv.tql", "kjv.txt", "1"],
                   cwd=workdir, check=True)
    text_options = page_test.text_options("kjv.txt", page_test.Settings()) if "--text" in page_test.HELP else []
    with open(workdir / "printed", "wb") as out:
        subprocess.run([str(BUILD / "tqprint"), *PRINT, *text_options, "kjv.tql"], cwd=workdir, stdout=out, check=True)
    return time.perf_counter() - start


def text_seconds(text, workdir):
    """tqprint reading the text itself, with no index file."""
    (workdir / "kjv.txt").write_bytes(text)
    (workdir / "TALQUILL.OMT").write_bytes(page_test.OMIT)
    start = time.perf_counter()
    with open(workdir / "printed-text", "wb") as out:
        subprocess.run([str(BUILD / "tqprint"), *PRINT, *page_test.text_options("kjv.txt", page_test.Settings())],
                       cwd=workdir, stdout=out, check=True)
    return time.perf_counter() - start


def page_seconds(browser, text, workdir, n):
    path = workdir / str(n) / "kjv.txt"
    path.parent.mkdir()
    path.write_bytes(text)
    done = len(browser.execute_script("return window.benchTimes"))
    browser.execute_script("document.getElementById('text-file').value = ''")
    browser.find_element(page_test.By.ID, "text-file").send_keys(str(path))
    while len(browser.execute_script("return window.benchTimes")) == done:
        time.sleep(0.01)
    return browser.execute_script("return window.benchTimes")[done] / 1000


def main():
    text = page_test.kjv_text()
    if text is None:
        print("page bench: the bible command (Debian's bible-kjv) is not installed; left out")
        return
    browser = page_test.start_browser()
    try:
        browser.get(PAGE.as_uri())
        browser.execute_script(TIMER)
        with tempfile.TemporaryDirectory() as d:
            d = pathlib.Path(d)
            page = [page_seconds(browser, text, d, n) for n in range(RUNS)]
            shown = browser.execute_script("return document.getElementById('output').textContent")
            all_cores = [native_seconds(text, d, None) for _ in range(RUNS)]
            one_job = [native_seconds(text, d, 1) for _ in range(RUNS)]
            if shown != (d / "printed").read_bytes().decode():
                sys.exit("page bench: the page's index of the King James text is not the programs'")
            alone = [text_seconds(text, d) for _ in range(RUNS)] if "--text" in page_test.HELP else []
    finally:
        browser.quit()
    p = statistics.median(page)
    print("The King James text (%.1f MB) chosen in the page to its whole index, median of %d runs:" %
          (len(text) / 1e6, RUNS))
    print("  the page (headless Chromium, one thread)          %7.3f s   page / it" % p)
    if alone:
        t = statistics.median(alone)
        print("  tqprint --text natively                           %7.3f s   %5.2f (target <= 10)" % (t, p / t))
    for name, times in (("tqbook + tqprint natively, a worker a processor", all_cores),
                        ("tqbook -j 1 + tqprint natively", one_job)):
        print("  %-49s %7.3f s   %5.2f" % (name, statistics.median(times), p / statistics.median(times)))


main()
