"""The HTML page as a person sees it: korvath writes it, headless chromium
loads it, and the figures in its DOM are held against the run's other
reports and against sums worked out by hand from the example log.

  html_page_test.py KORVATH GEN_LOG SOURCE_DIR [--screenshot PNG | --time-year]

Exits 77 (skipped) when no chromium is on PATH.
"""
import gzip
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_in_browser  # noqa: E402

KORVATH = GEN_LOG = SOURCE = SCREENSHOT = None

# The example log by hand: every session with the bytes of its transfers
# counts in the day and hour it started; the 23:50 session runs past
# midnight and its last file (sent at 00:00:01) stays in 08 Mar and hour 23.
EXAMPLE_DAYS = [  # date, sessions, failed, bytes in, bytes out
    ("08 Mar 2002", 2, 0, 45678 + 123456 + 1800 + 1024 + 512,
     2345 + 204800 + 1572864 + 0),
    ("09 Mar 2002", 1, 1, 30720, 36 + 28),
    ("10 Mar 2002", 3, 1, 3000 + 245760 + 1572864 + 81920 + 2200,
     1500 + 102400 + 512),
]
EXAMPLE_HOURS = {  # hour: sessions, failed, bytes in, bytes out
    7: (1, 1, 30720, 64), 9: (1, 0, 1821624, 103900), 14: (1, 1, 0, 512),
    18: (1, 0, 84120, 0), 22: (1, 0, 170934, 2345), 23: (1, 0, 1536, 1777664),
}


def run(args, cwd):
    done = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    if done.returncode != 0:
        raise AssertionError(f"{args} gave {done.returncode}: {done.stdout}")
    return done


def read_dos(path):
    with open(path, "rb") as f:
        data = f.read()
    assert b"\n" not in data.replace(b"\r\n", b""), f"{path}: a bare LF"
    return data.decode("latin-1").split("\r\n")


def table_rows(lines):
    """The rows between the first two rules of an info or daily table, and
    the total row: label and the texts of the columns."""
    rules = [i for i, line in enumerate(lines) if line.startswith("-----")]
    def split(line):
        return line[:14].strip(), line[16:].split()
    return ([split(line) for line in lines[rules[0] + 1:rules[1]]],
            split(lines[rules[1] + 1]))


def dom_number(cell):
    return int(cell["v"])


class PageRun:
    """korvath on a log with the text reports and the page, the page loaded."""

    def __init__(self, logs, extra=(), cwd=None):
        # cwd: where the tool runs, for logs named relative to it (a log
        # after the first can't be named by an absolute path, which reads
        # as an option); the reports go to this run's own folder.
        self.dir = tempfile.TemporaryDirectory(prefix="korvath-html-")
        d = self.dir.name
        run([KORVATH, *logs, "/s:" + os.path.join(d, "summary.txt"),
             "/i:" + os.path.join(d, "info.txt"),
             "--daily=" + os.path.join(d, "daily.txt"),
             "--html=" + os.path.join(d, "page.html"),
             "--json=" + os.path.join(d, "run.json"), *extra], cwd or d)
        with open(os.path.join(d, "run.json"), encoding="utf-8") as f:
            self.json = json.load(f)
        self.info = read_dos(os.path.join(d, "info.txt"))
        self.summary = read_dos(os.path.join(d, "summary.txt"))
        self.daily = read_dos(os.path.join(d, "daily.txt"))
        self.page = page_in_browser.load(os.path.join(d, "page.html"))
        self.dom = self.page["figures"]
        self.dir.cleanup()


def year_page():
    """The page of a generated year of 200 links."""
    with tempfile.TemporaryDirectory(prefix="korvath-gen-") as d:
        log = os.path.join(d, "year.log")
        run([GEN_LOG, "--seed", "9", "--pace", "200", "--links", "200", "1M",
             log], d)
        return PageRun([log])


class PageTest(unittest.TestCase):
    def assert_loads_cleanly(self, page):
        self.assertEqual(page["problems"], [])
        self.assertTrue(all(url == page["url"] for url in page["requests"]),
                        page["requests"])
        self.assertLessEqual(page["figures"]["scrollWidth"], 1280)
        self.assertTrue(page["pdf_bytes"].startswith(b"%PDF"))

    def assert_matches_text_reports(self, r):
        dom = r.dom
        # Per day: the daily table's texts, and the exact sums of the days
        # are the totals.
        days, daily_total = table_rows(r.daily)
        self.assertEqual(len(days), len(dom["days"]))
        for (label, columns), row in zip(days, dom["days"]):
            self.assertEqual(label, row[0]["text"])
            self.assertEqual(columns[0], f"{row[1]['text']}/{row[2]['text']}")
            self.assertEqual(columns[-1].split("/"),
                             [row[13]["text"], row[14]["text"]])
        self.assertEqual(sum(dom_number(d[13]) for d in dom["days"]),
                         int(dom["totalIn"]))
        self.assertEqual(sum(dom_number(d[14]) for d in dom["days"]),
                         int(dom["totalOut"]))
        self.assertEqual(sum(dom_number(d[1]) for d in dom["days"]),
                         int(dom["sessions"]))
        self.assertEqual(sum(dom_number(d[2]) for d in dom["days"]),
                         int(dom["failed"]))
        # Per address: the short info's rows in the same order, and the
        # summary's on-line time and effective CPS.
        links, info_total = table_rows(r.info)
        self.assertEqual(info_total[1], daily_total[1])
        self.assertEqual(len(links), len(dom["links"]))
        blocks = re.findall(
            r"Address: +(\S+)\n(?:.*\n)*?On-Line .*? (\d+:\d\d:\d\d)/.*\n"
            r"Average effective CPS: (\d+)", "\n".join(r.summary))
        for (label, columns), row, block in zip(links, dom["links"], blocks):
            self.assertEqual(label, row[0]["text"])
            self.assertEqual(block[0], row[0]["text"])
            self.assertEqual(columns[0], f"{row[1]['text']}/{row[2]['text']}")
            self.assertEqual(columns[-1].split("/"),
                             [row[15]["text"], row[16]["text"]])
            self.assertEqual(block[1], row[4]["text"])
            self.assertEqual(int(block[2]), dom_number(row[17]))
        self.assertEqual(sum(dom_number(a[15]) for a in dom["links"]),
                         int(dom["totalIn"]))
        self.assertEqual(sum(dom_number(a[16]) for a in dom["links"]),
                         int(dom["totalOut"]))
        hours = dom["hours"]
        self.assertEqual(len(hours), 24)
        self.assertEqual(sum(dom_number(h[1]) for h in hours),
                         int(dom["sessions"]))
        self.assertEqual(sum(dom_number(h[3]) for h in hours),
                         int(dom["totalIn"]))

    def assert_matches_json(self, r):
        """The page's numbers are the JSON's of the same run."""
        dom, doc = r.dom, r.json
        self.assertEqual(int(dom["totalIn"]), doc["totals"]["inbound"]["bytes"])
        self.assertEqual(int(dom["totalOut"]), doc["totals"]["outbound"]["bytes"])
        self.assertEqual(int(dom["sessions"]), doc["totals"]["sessions"])
        self.assertEqual(int(dom["failed"]), doc["totals"]["failed_sessions"])
        self.assertEqual(len(dom["days"]), len(doc["days"]))
        for row, day in zip(dom["days"], doc["days"]):
            self.assertEqual(
                [dom_number(c) for c in row[1:15]],
                [day["sessions"], day["failed_sessions"]] +
                [day[d][c] for c in "NATRF" for d in ("bytes_in", "bytes_out")] +
                [sum(day["bytes_in"].values()), sum(day["bytes_out"].values())])
        self.assertEqual(len(dom["links"]), len(doc["addresses"]))
        for row, link in zip(dom["links"], doc["addresses"]):
            self.assertEqual(row[0]["text"], link["address"])
            self.assertEqual(
                [dom_number(row[i]) for i in (1, 2, 4, 15, 16)],
                [link["sessions"], link["failed_sessions"],
                 link["online_seconds"], link["inbound"]["bytes"],
                 link["outbound"]["bytes"]])
            self.assertEqual(dom_number(row[17]), int(link["effective_cps"]))
        for row, hour in zip(dom["hours"], doc["hours"]):
            self.assertEqual([dom_number(c) for c in row[1:5]],
                             [hour["sessions"], hour["failed_sessions"],
                              hour["bytes_in"], hour["bytes_out"]])

    def test_example_log(self):
        r = PageRun([os.path.join(SOURCE, "examples", "brindle.log")])
        self.assert_loads_cleanly(r.page)
        self.assert_matches_text_reports(r)
        self.assert_matches_json(r)
        dom = r.dom
        self.assertEqual(int(dom["totalIn"]), sum(d[3] for d in EXAMPLE_DAYS))
        self.assertEqual(int(dom["totalOut"]), sum(d[4] for d in EXAMPLE_DAYS))
        self.assertEqual((dom["sessions"], dom["failed"]), ("6", "2"))
        self.assertEqual(dom["period"],
                         "08 Mar 2002 21:58:02 \u2013 10 Mar 2002 21:00:00")
        got = [(d[0]["text"], dom_number(d[1]), dom_number(d[2]),
                dom_number(d[13]), dom_number(d[14])) for d in dom["days"]]
        self.assertEqual(got, EXAMPLE_DAYS)
        for hour, row in enumerate(dom["hours"]):
            self.assertEqual(tuple(dom_number(c) for c in row[1:5]),
                             EXAMPLE_HOURS.get(hour, (0, 0, 0, 0)), hour)
        self.assertEqual(dom["lines"], "83")
        # The links table sorts by a clicked heading, and back.
        self.assertEqual(r.page["sorted_links"], {"up": [1, 2, 3],
                                                  "down": [3, 2, 1]})

    def test_forty_days(self):
        with tempfile.TemporaryDirectory(prefix="korvath-gen-") as d:
            log = os.path.join(d, "forty.log")
            run([GEN_LOG, "--seed", "5", "--pace", "60", "--links", "30",
                 "320K", log], d)
            r = PageRun([log])
        self.assert_loads_cleanly(r.page)
        self.assert_matches_text_reports(r)
        self.assert_matches_json(r)
        self.assertGreaterEqual(len(r.dom["days"]), 40)

    def test_forty_days_in_rotated_packed_pieces(self):
        # The same forty days as a sysop keeps them: rotated at line ends
        # into five logs, the three oldest gzipped, read oldest first. The
        # page's days add up to the summary's totals and equal the days of
        # the whole log.
        with tempfile.TemporaryDirectory(prefix="korvath-gen-") as d:
            log = os.path.join(d, "forty.log")
            run([GEN_LOG, "--seed", "5", "--pace", "60", "--links", "30",
                 "320K", log], d)
            with open(log, "rb") as f:
                data = f.read()
            pieces, start = [], 0
            for k in range(1, 5):
                cut = data.index(b"\n", len(data) * k // 5) + 1
                pieces.append(data[start:cut])
                start = cut
            pieces.append(data[start:])
            names = []
            for k, piece in enumerate(pieces):
                name = f"mailer.log.{4 - k}"
                if k < 3:
                    name += ".gz"
                    piece = gzip.compress(piece)
                with open(os.path.join(d, name), "wb") as f:
                    f.write(piece)
                names.append(name)
            whole = PageRun([log])
            r = PageRun(names, cwd=d)
        self.assert_loads_cleanly(r.page)
        self.assert_matches_text_reports(r)
        self.assert_matches_json(r)
        self.assertEqual(r.dom["days"], whole.dom["days"])
        self.assertEqual(r.json["days"], whole.json["days"])

    def test_a_year_draws_each_category_as_one_path(self):
        # The day chart's elements don't grow with the days: a path per
        # category and direction, the axis and at most ~20 labels. (How
        # fast the page opens is measured by make bench.)
        r = year_page()
        self.assert_loads_cleanly(r.page)
        self.assertGreaterEqual(len(r.dom["days"]), 365)
        self.assertEqual(r.dom["svgs"], 5)
        self.assertLess(r.dom["dayChartElements"], 60)

    def test_log_text_is_escaped_and_decoded(self):
        # An address of markup and code-page-437 bytes shows as text; the
        # page runs no script of the log's.
        log_lines = [
            b"\xc4" * 10 + b"  8 Mar 2002, Brindle 1.20 started",
            b"10:00:00  Address:  <b>&\x84\x94'\"",
            b"10:00:01  Recv: A.PKT (100), CPS: 100",
            b"10:00:02  (+) Session completed",
        ]
        with tempfile.TemporaryDirectory(prefix="korvath-gen-") as d:
            log = os.path.join(d, "markup.log")
            with open(log, "wb") as f:
                f.write(b"\r\n".join(log_lines) + b"\r\n")
            r = PageRun([log])
        self.assert_loads_cleanly(r.page)
        self.assertEqual(r.dom["links"][0][0]["text"], "<b>&\u00e4\u00f6'\"")
        self.assertEqual(r.dom["totalIn"], "100")


def main():
    global KORVATH, GEN_LOG, SOURCE, SCREENSHOT
    args = sys.argv[1:]
    if "--screenshot" in args:
        i = args.index("--screenshot")
        SCREENSHOT = os.path.abspath(args[i + 1])
        del args[i:i + 2]
    KORVATH, GEN_LOG, SOURCE = (os.path.abspath(a) for a in args[:3])
    if page_in_browser.find_chromium() is None:
        print("html_page_test: no chromium on PATH, skipped")
        return 77
    if SCREENSHOT:
        return make_screenshot()
    if args[3:4] == ["--time-year"]:
        # For make bench: the median of five loads of a year's page.
        times = sorted(year_page().page["load_seconds"] for _ in range(5))
        print(f"{times[2]:.3f}")
        return 0
    result = unittest.main(argv=[sys.argv[0], *args[3:]], exit=False).result
    return 0 if result.wasSuccessful() else 1


def make_screenshot():
    """The README's picture: a month of a generated log with a dozen links."""
    with tempfile.TemporaryDirectory(prefix="korvath-month-") as d:
        run([GEN_LOG, "--seed", "11", "--pace", "60", "--links", "12",
             "250K", "month.log"], d)
        run([KORVATH, "month.log", "--html=page.html"], d)
        page_in_browser.load(os.path.join(d, "page.html"),
                             screenshot=SCREENSHOT)
    return 0


if __name__ == "__main__":
    sys.exit(main())
