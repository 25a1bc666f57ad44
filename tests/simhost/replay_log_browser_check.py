"""The replay page `simhost replay` makes of the default flight's own IGC
log, opened from the disk in headless Chromium: no console error, the
glider drawn where each chosen fix puts it (the log's fixes laid on the
map as simhost lays a log: anchored at the first fix, x north and y east in
arc-seconds), no tow aircraft, the needle at the climb rate from the track,
an event for each climb of the page's data, and nothing the log lacks
(wind, console, status, a simulated clock) shown as if it were there.

    replay_log_browser_check.py SIMHOST WORK_DIR

Exits 77 (skipped) when no browser can be found.
"""

import math
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "browser"))
import devtools  # noqa: E402
import replay_browser_test as pages  # noqa: E402

SKIPPED = 77
METRES_PER_FOOT = 0.3048
FEET_PER_ARCSECOND = 6076.0 / 60.0
DEGREES_PER_ARCSECOND = FEET_PER_ARCSECOND * METRES_PER_FOOT / (6378137.0 * math.pi / 180.0)


def fixes(log):
    """Each B record's latitude, longitude and altitude (GNSS, else pressure), in order."""
    out = []
    for line in log.read_text().splitlines():
        if not line.startswith("B") or len(line) < 35:
            continue
        lat = int(line[7:9]) + int(line[9:14]) / 60000.0
        lon = int(line[15:18]) + int(line[18:23]) / 60000.0
        lat = -lat if line[14] == "S" else lat
        lon = -lon if line[23] == "W" else lon
        gnss, pressure = int(line[30:35]), int(line[25:30])
        out.append((lat, lon, (gnss or pressure) / METRES_PER_FOOT))
    return out


def on_map(first, fix):
    east = math.remainder(fix[1] - first[1], 360.0)
    return ((fix[0] - first[0]) / DEGREES_PER_ARCSECOND,
            east * math.cos(math.radians(fix[0])) / DEGREES_PER_ARCSECOND)


# What the page shows of the things a log does not hold: each entry's text
# is shown only when it is on screen (an element left out, or hidden, has no
# box).
LOG_GAPS = """(() => {
  const shown = (e) => e !== null && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
  const text = (id) => { const e = document.getElementById(id); return shown(e) ? e.textContent.trim() : null; };
  return {
    windArrow: shown(document.getElementById("wind-arrow")), windText: text("wind-text"),
    consoleItems: document.querySelectorAll("#console li").length,
    consolePanel: document.querySelector(".console-panel").innerText.trim(),
    axisTitle: document.querySelector("#barograph .time-title").textContent,
    status: text("status"), messages: text("messages")
  };
})()"""


def check_reads_as_a_log(page, data, fail):
    """No wind, console, status or simulated clock is made up for a log, nor
    shown as an empty box or a bare dash."""
    fail.check(data.get("fromLog") is True and not data.get("wind"),
               "the log's data says fromLog %r and holds wind %r" % (data.get("fromLog"), data.get("wind")))
    bare = ("", "\u2013", "-")
    for t in (data["start"], (data["start"] + data["end"]) / 2, data["end"]):
        pages.seek(page, math.floor(t))
        g = page.evaluate(LOG_GAPS)
        fail.check(not g["windArrow"] and g["windText"] in (None, "\u2013"),
                   "at %d s the log's page shows wind: arrow %s, text %r" % (t, g["windArrow"], g["windText"]))
        fail.check(g["consoleItems"] == 0 and "no console lines" in g["consolePanel"],
                   "at %d s the console panel of a log reads %r with %d lines"
                   % (t, g["consolePanel"], g["consoleItems"]))
        fail.check("simulated" not in g["axisTitle"], "the log's barograph is titled %r" % g["axisTitle"])
        for name in ("status", "messages"):
            fail.check(g[name] is None or g[name] not in bare,
                       "at %d s the log's %s reads %r, not that a log has none" % (t, name, g[name]))


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    chromium = devtools.chromium_or_say_why_not()
    if not chromium:
        return SKIPPED
    simhost, work = argv[1], pathlib.Path(argv[2]).resolve()
    work.mkdir(parents=True, exist_ok=True)
    subprocess.run([simhost, "run", "--quiet", "--output", str(work / "flight")], stdout=subprocess.DEVNULL, check=False)
    log = work / "flight" / "flight.igc"
    page_file = work / "log-replay.html"
    made = subprocess.run([simhost, "replay", str(log), "-o", str(page_file)], capture_output=True, text=True)
    if made.returncode != 0:
        print("FAIL simhost replay: %s" % made.stderr.strip())
        return 1
    logged = fixes(log)
    fail = pages.Failures()
    with devtools.Browser(chromium) as browser:
        page = devtools.Page(browser)
        page.size(1280, 800)
        page.open(page_file.as_uri())
        data = page.evaluate("JSON.parse(document.getElementById('flight-data').textContent)")
        # The page's clock starts at the first fix, a fix a second.
        for share in (0.1, 0.3, 0.5, 0.7, 0.9):
            i = int(share * (len(logged) - 1))
            pages.seek(page, i)
            p = page.evaluate(pages.PROBE)
            x, y = on_map(logged[0], logged[i])
            gx, gy = pages.on_screen(p, x, y)
            off = math.hypot(p["glider"]["x"] - gx, p["glider"]["y"] - gy)
            fail.check(off <= pages.PIXELS, "at %d s the glider is drawn %.2f px from its fix" % (i, off))
            fail.check(p["tug"] is None or p["tug"]["hidden"], "at %d s a tow aircraft is drawn" % i)
            # The climb rate from the altitudes either side of the fix.
            a, b = logged[max(i - 1, 0)], logged[min(i + 1, len(logged) - 1)]
            fpm = (b[2] - a[2]) / 2.0 * 60.0
            knots = max(-p["limit"], min(p["limit"], fpm / pages.FPM_PER_KNOT))
            expected = p["zero"] + knots * p["perKnot"]
            fail.check(pages.angle_apart(p["needle"], expected) <= pages.DEGREES,
                       "at %d s the needle stands at %.2f°, the track's %.0f ft/min puts it at %.2f°"
                       % (i, p["needle"], fpm, expected))
        climbs = page.evaluate("document.querySelectorAll('#events li[data-kind=\"climb\"]').length")
        fail.check(climbs == len(data["climbs"]) and climbs > 0,
                   "%d climb events listed for the %d climbs of the page's data" % (climbs, len(data["climbs"])))
        check_reads_as_a_log(page, data, fail)
        longest = max(data["climbs"], key=lambda c: c[1] - c[0])
        pages.seek(page, math.floor((longest[0] + longest[1]) / 2))
        page.screenshot(str(work / "log-replay-1280x800.png"))
        for error in page.errors():
            fail.lines.append(error)
    for line in fail.lines:
        print("FAIL " + line)
    print("the log's page checked; a screenshot in %s" % work)
    return 1 if fail.lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
