#!/usr/bin/env python3
"""Reads an exported file back with an independent reader and prints what it holds as JSON.

csv FILE: the rows as Python's csv module reads them (UTF-8 with its byte-order mark, ";").
ods FILE: the zip's first entry and its compression, the sheet's name and every cell with its
          value type and value, as odfpy reads them.
ics FILE: every event as the icalendar package parses it, with its alarm's trigger.
"""
import csv
import json
import sys
import zipfile


def read_csv(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return {"rows": list(csv.reader(f, delimiter=";", strict=True))}


def read_ods(path):
    from odf.namespaces import OFFICENS, TABLENS
    from odf.opendocument import load
    from odf.table import Table, TableCell, TableRow

    with zipfile.ZipFile(path) as z:
        first = z.infolist()[0]
        head = {"first": first.filename, "stored": first.compress_type == zipfile.ZIP_STORED,
                "mimetype": z.read("mimetype").decode()}
    doc = load(path)
    sheets = []
    for table in doc.spreadsheet.getElementsByType(Table):
        rows = []
        for row in table.getElementsByType(TableRow):
            cells = []
            for cell in row.getElementsByType(TableCell):
                kind = cell.attributes.get((OFFICENS, "value-type"))
                value = (cell.attributes.get((OFFICENS, "date-value")) if kind == "date"
                         else cell.attributes.get((OFFICENS, "value")))
                text = "\n".join(str(p) for p in cell.childNodes)
                cells.append({"type": kind, "value": value, "text": text,
                              "currency": cell.attributes.get((OFFICENS, "currency"))})
            rows.append(cells)
        sheets.append({"name": table.attributes.get((TABLENS, "name")), "rows": rows})
    return dict(head, sheets=sheets)


def read_ics(path):
    import icalendar

    with open(path, "rb") as f:
        raw = f.read()
    calendar = icalendar.Calendar.from_ical(raw)
    events = []
    for event in calendar.walk("VEVENT"):
        alarms = [str(a.get("TRIGGER").dt) for a in event.walk("VALARM")]
        start = event.get("DTSTART").dt
        end = event.get("DTEND").dt
        events.append({"uid": str(event.get("UID")), "start": start.isoformat(), "end": end.isoformat(),
                       "allDay": not hasattr(start, "hour"), "summary": str(event.get("SUMMARY")),
                       "description": str(event.get("DESCRIPTION", "")), "alarms": alarms})
    longest = max(len(line) for line in raw.split(b"\r\n"))
    return {"version": str(calendar.get("VERSION")), "prodid": str(calendar.get("PRODID")),
            "longestLine": longest, "bareNewlines": raw.replace(b"\r\n", b"").count(b"\n"),
            "events": events}


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    result = {"csv": read_csv, "ods": read_ods, "ics": read_ics}[kind](path)
    json.dump(result, sys.stdout, ensure_ascii=False)
