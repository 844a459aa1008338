#!/usr/bin/python3
"""Checks the reports for scripts of one run against its text reports.

Usage: check_reports.py SCHEMA DIR CODEPAGE

DIR holds report.json, report.csv and the text reports of the same run:
files.txt (/o:), summary.txt (/s:) and info.txt (/i:). The JSON is read
with the json module and validated against SCHEMA; the CSV is read with the
csv module. Every line of the summary and the info that shows a number is
built anew from the JSON's exact number, the way the text reports round it,
and must equal the line of the report; every row of the files list must be
the CSV's row in the same place. The text reports hold the log's bytes,
decoded here with the code page the run was given. Prints what differs and
exits 1, or exits 0.
"""

import csv
import decimal
import json
import math
import sys

import jsonschema

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun",
          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
CATEGORY_LABELS = {"N": "Netmail ", "A": "Arcmail ", "T": "TICs    ",
                   "R": "REQs    ", "F": "Other   "}
INT32_MIN, INT32_MAX = -2**31, 2**31 - 1

failures = []


def expect_equal(what, got, want):
    if got != want:
        failures.append(f"{what}:\n  report: {got!r}\n  JSON:   {want!r}")


def size_text(count):
    """The short size text of the reports: 1023, 9.99K, 100K, 1.00M..."""
    count &= 2**64 - 1
    if count >= 2**64 - 2**31:
        count &= 2**32 - 1
    if count < 1024:
        return str(count)
    kilo = count < 2**20
    if kilo:
        unit, shift = "K", 10
        decimals = 2 if count < 10 * 1024 else 1 if count < 100 * 1024 else 0
    else:
        unit, shift = "M", 20
        decimals = 2 if count <= 10 * 2**20 else 1 if count <= 100 * 2**20 else 0
    if decimals == 0:
        return f"{count >> shift}{unit}"
    scale = 10 ** decimals
    scaled = (count * scale + (1 << (shift - 1))) >> shift  # half up
    return f"{scaled // scale}.{scaled % scale:0{decimals}d}{unit}"


def clamp_trunc(value):
    if value is None or math.isnan(value):
        return 0
    return max(INT32_MIN, min(INT32_MAX, math.trunc(value)))


def fixed1(value):
    """value with one decimal, its exact decimal expansion rounded half up."""
    exact = decimal.Decimal(value)
    return str(exact.quantize(decimal.Decimal("0.1"),
                              rounding=decimal.ROUND_HALF_UP))


def clock(total):
    sign = -1 if total < 0 else 1
    hours = sign * (abs(total) // 3600)
    minutes = sign * (abs(total) % 3600 // 60)
    seconds = sign * (abs(total) % 60)
    return "%d:%02d:%02d" % (hours, minutes, seconds)


def period_text(period):
    start, end = period["start"], period["end"]
    return (f"{start['text']} - {start['time']} to "
            f"{end['text']} - {end['time']}")


def cell_text(cell):
    return "%10s/%4d/%4d" % (size_text(cell["bytes"]), cell["files"],
                             clamp_trunc(cell["cps"]))


def block_lines(record, header):
    """The category block of a record, as the summary writes it."""
    lines = [header] if header else []
    lines += [f"Sessions (Total/Aborted): {record['sessions']}/"
              f"{record['failed_sessions']}", "", "Traffic by categories:", "",
              "                     Inbound             Outbound"
              "                Total",
              "Category     bytes/files/CPS      bytes/files/CPS"
              "      bytes/files/CPS",
              "-" * 70]
    for letter, label in CATEGORY_LABELS.items():
        category = record["categories"][letter]
        if category["inbound"]["files"] <= 0 and category["outbound"]["files"] <= 0:
            continue
        lines.append(label + "%20s %20s %20s" % (
            cell_text(category["inbound"]), cell_text(category["outbound"]),
            cell_text(category["total"])))
    lines.append("-" * 70)
    lines.append("Total   " + "%20s %20s %20s" % (
        cell_text(record["inbound"]), cell_text(record["outbound"]),
        cell_text(record["total"])))
    lines.append("")
    lines.append("On-Line  (Time/Percentage of total loading) "
                 f"{clock(record['online_seconds'])}/"
                 f"{fixed1(record['online_percentage'])}%")
    lines.append(f"Average effective CPS: {clamp_trunc(record['effective_cps'])}")
    lines.append("")
    lines.append("=" * 70)
    return lines


def info_row(first, record):
    def pair(letter):
        category = record["categories"][letter]
        return "%5s/%-5s" % (size_text(category["inbound"]["bytes"]),
                             size_text(category["outbound"]["bytes"]))
    total = "%5s/%-5s" % (size_text(record["inbound"]["bytes"]),
                          size_text(record["outbound"]["bytes"]))
    return first + "%3d/%-3d  %s  %s  %s  %s" % (
        record["sessions"], record["failed_sessions"], pair("N"), pair("A"),
        pair("F"), total)


def read_lines(path, codepage):
    with open(path, "rb") as file:
        data = file.read()
    if data and not data.endswith(b"\r\n"):
        failures.append(f"{path}: the last line has no CR LF")
    return data.decode(codepage).split("\r\n")[:-1] if data else []


def check_summary(report, lines):
    if not report["addresses"]:
        expect_equal("summary without addresses", lines, [])
        return
    want = [f"Traffic Summary from {period_text(report['period'])}",
            f"Total Work Time: {clock(report['period']['work_seconds'])}", "",
            "=" * 70]
    for record in report["addresses"]:
        want += block_lines(record, "Address: %20s" % record["address"])
    want += ["=" * 70, "Summary traffic"]
    want += block_lines(report["totals"], None)
    for i, (got, line) in enumerate(zip(lines, want)):
        expect_equal(f"summary line {i + 1}", got, line)
    expect_equal("summary lines", len(lines), len(want) + 2)


def check_info(report, lines):
    if not report["addresses"]:
        expect_equal("info without addresses", lines, [])
        return
    want = [f"Short Traffic Info from {period_text(report['period'])}",
            f"Total Work Time: {clock(report['period']['work_seconds'])}", "",
            "                Sessions   Netmail      Arcmail        Files"
            "        Total",
            "       Address  All/Fail    In/Out       In/Out       In/Out"
            "       In/Out", "-" * 75]
    for record in report["addresses"]:
        want.append(info_row("%14s  " % record["address"], record))
    want += ["-" * 75, info_row("        Total:  ", report["totals"]), "-" * 75]
    for i, (got, line) in enumerate(zip(lines, want)):
        expect_equal(f"info line {i + 1}", got, line)
    expect_equal("info lines", len(lines), len(want) + 2)


def files_row(row):
    date, time, address, direction, name, size, cps, _ = row
    if len(date) == 10 and date[4] == "-":
        date = f"{date[8:10]} {MONTHS[int(date[5:7]) - 1]}"
    marker = "=>" if direction == "in" else "<="
    return "%s %s %20s %s %12s %10s % 5d" % (date, time, address, marker, name,
                                             size_text(int(size)), int(cps))


def check_files_list(report, rows, lines):
    if report["file_type_filter"] == "":
        expect_equal("CSV rows with an empty filter", rows, [])
        return
    # The heading lists one category a line: the rows follow its rule.
    first = lines.index("-" * 69) + 1
    body = lines[first:first + len(rows)]
    for i, (got, row) in enumerate(zip(body, rows)):
        expect_equal(f"files list row {i + 1}", got, files_row(row))
    expect_equal("rule after the rows", lines[first + len(rows)], "-" * 69)
    expect_equal("CSV rows", len(rows),
                 report["pass"]["transfers"] - report["pass"]["transfers_unlisted"])
    listed = report["files_list"]
    expect_equal("files list period line", lines[0],
                 "File Traffic from %-6.6s - %-8.8s to %-6.6s - %-8.8s" % (
                     report["period"]["start"]["text"],
                     report["period"]["start"]["time"],
                     report["period"]["end"]["text"],
                     report["period"]["end"]["time"]))
    footer = lines[first + len(rows) + 1:]
    inbound, outbound = listed["inbound"], listed["outbound"]
    expect_equal("files list file totals", footer[2], "%41d %9d %9d" % (
        inbound["files"] + outbound["files"], outbound["files"],
        inbound["files"]))
    expect_equal("files list byte totals", footer[6], "%41s %9s %9s" % (
        size_text(inbound["bytes"] + outbound["bytes"]),
        size_text(outbound["bytes"]), size_text(inbound["bytes"])))
    seconds = inbound["seconds"] + outbound["seconds"]
    both = (inbound["bytes"] + outbound["bytes"]) / seconds if seconds else 0
    expect_equal("files list averages", footer[10], "%41d %9d %9d" % (
        clamp_trunc(both), clamp_trunc(outbound["cps"]),
        clamp_trunc(inbound["cps"])))
    for row in rows:
        if row[7] not in report["file_type_filter"]:
            failures.append(f"CSV row outside the filter: {row}")


def check_sums(report):
    """The totals are the sums of the addresses."""
    totals = report["totals"]
    for key in ("sessions", "failed_sessions"):
        expect_equal(f"totals {key}", totals[key],
                     sum(a[key] for a in report["addresses"]))
    for direction in ("inbound", "outbound"):
        expect_equal(f"totals {direction} bytes", totals[direction]["bytes"],
                     sum(a[direction]["bytes"] for a in report["addresses"]))
    expect_equal("pass sessions", report["pass"]["sessions"],
                 sum(report["pass"]["recognised"][kind] for kind in (
                     "session_completed", "session_aborted",
                     "session_keyboard_abort")))


def main():
    schema_path, directory, codepage = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(schema_path, encoding="utf-8") as file:
        schema = json.load(file)
    with open(f"{directory}/report.json", "rb") as file:
        report = json.loads(file.read().decode("utf-8"))
    jsonschema.Draft202012Validator(schema).validate(report)
    with open(f"{directory}/report.csv", "rb") as file:
        data = file.read()
    if b"\n" in data.replace(b"\r\n", b""):
        failures.append("report.csv: a line end that is not CR LF")
    rows = list(csv.reader(data.decode("utf-8").splitlines()))
    expect_equal("CSV header", rows[0], ["date", "time", "address", "direction",
                                         "file", "size", "cps", "category"])
    codec = f"cp{codepage}"
    check_summary(report, read_lines(f"{directory}/summary.txt", codec))
    check_info(report, read_lines(f"{directory}/info.txt", codec))
    check_files_list(report, rows[1:],
                     read_lines(f"{directory}/files.txt", codec))
    check_sums(report)
    for failure in failures[:20]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
