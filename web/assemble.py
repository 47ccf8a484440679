#!/usr/bin/env python3
"""Writes the page as one file: its HTML with the style, PDF.js, the worker's source
(the library's script, which holds its WebAssembly, and worker.js) and the page's script
inlined, so that it works opened from disk with no network.

assemble.py OUT.html WEB_DIR LIBRARY.js PDFJS_BUILD_DIR OMIT_FILE VERSION
"""
import json
import pathlib
import sys


def script(code):
    # Only the end of the script element itself could cut it short.
    if "</script" in code.lower():
        sys.exit("assemble.py: a script holds </script and cannot be inlined")
    return "<script>\n" + code + "\n</script>"


def js_string(text):
    # ASCII alone, and no "</" that the HTML parser could take for a closing tag.
    return json.dumps(text).replace("</", "<\\/")


def main():
    out, web, library, pdfjs, omit, version = sys.argv[1:7]
    web = pathlib.Path(web)
    pdfjs = pathlib.Path(pdfjs)
    read = lambda path: pathlib.Path(path).read_text(encoding="utf-8")
    worker_source = read(library) + "\n" + read(web / "worker.js")
    constants = "\n".join([
        "const workerSource = " + js_string(worker_source) + ";",
        "const pdfWorkerSource = " + js_string(read(pdfjs / "pdf.worker.min.js")) + ";",
        "const defaultOmit = " + js_string(read(omit)) + ";",
    ])
    page = read(web / "page.html")
    page = page.replace("@STYLE@", "<style>\n" + read(web / "style.css") + "</style>")
    page = page.replace("@VERSION@", version)
    scripts = [script(read(pdfjs / "pdf.min.js")), script(constants), script(read(web / "page.js"))]
    page = page.replace("@SCRIPTS@", "\n".join(scripts))
    pathlib.Path(out).write_text(page, encoding="utf-8")


main()
