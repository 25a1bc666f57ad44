"""Opens flights' replay pages from the disk in headless Chromium and checks
them against the trace and summary beside them.

    replay_browser_test.py SCREENSHOT_DIR FLIGHT_DIR...

Each FLIGHT_DIR holds replay.html, trace.csv and summary.json of one run.
Exits 77 (skipped) when no browser can be found.
"""

import json
import math
import os
import pathlib
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

SKIPPED = 77
FRAMES_PER_SECOND = 60
FPM_PER_KNOT = 6076.12 / 60
PIXELS = 2.0
DEGREES = 0.5


class Failures:
    def __init__(self):
        self.lines = []

    def check(self, ok, text):
        if not ok:
            self.lines.append(text)
        return ok


def trace_rows(path, seconds):
    """The trace's rows at whole seconds, keyed by the second: the row of
    frame 60·s is the one at s seconds."""
    wanted = {round(s * FRAMES_PER_SECOND): s for s in seconds}
    rows = {}
    with open(path) as trace:
        header = trace.readline().rstrip("\n").split(",")
        for number, line in enumerate(trace, start=1):
            if number in wanted:
                rows[wanted[number]] = dict(zip(header, line.rstrip("\n").split(",")))
                if len(rows) == len(wanted):
                    break
    return rows


def chosen_times(summary, end):
    """Five moments that show different things: on tow, the tug alone after
    the release, in the longest climb, the approach, at rest."""
    tow = summary["tow"]
    climb = max(summary["thermals"], key=lambda c: c["end_s"] - c["start_s"])
    landing = summary["landing"]
    times = [
        ("on tow", math.floor((tow["start_s"] + tow["release_s"]) / 2)),
        ("after the release", math.floor(tow["release_s"]) + 60),
        ("in a climb", math.floor((climb["start_s"] + climb["end_s"]) / 2)),
        ("on the approach", math.floor(landing["touchdown_s"]) - 60),
        ("at rest", min(math.floor(end) - 1, math.ceil(landing["at_rest_s"]) + 2)),
    ]
    return times


# Reads, in the page, what a check needs: the drawn glider and tug origins and
# the needle's rotation in screen terms, and the map's published view.
PROBE = r"""
(() => {
  const origin = (id) => {
    const e = document.getElementById(id);
    if (!e) return null;
    const m = e.getScreenCTM();
    const hidden = e.getAttribute('visibility') === 'hidden' || getComputedStyle(e).display === 'none' ||
      getComputedStyle(e).visibility === 'hidden';
    return { x: m.e, y: m.f, hidden };
  };
  const map = document.getElementById('map');
  const view = {};
  for (const name of ['originX', 'originY', 'feetPerArcsecond', 'west', 'north', 'scale', 'left', 'top'])
    view[name] = parseFloat(map.dataset[name]);
  const m = map.getScreenCTM();
  const vario = document.getElementById('vario');
  const needle = document.getElementById('needle').getScreenCTM();
  const dial = vario.getScreenCTM().inverse().multiply(needle);
  return {
    t: parseFloat(document.documentElement.dataset.t), glider: origin('glider'), tug: origin('tug'),
    map: [m.a, m.b, m.c, m.d, m.e, m.f], view,
    needle: Math.atan2(dial.b, dial.a) * 180 / Math.PI,
    zero: parseFloat(vario.dataset.zeroDeg), perKnot: parseFloat(vario.dataset.degPerKnot),
    limit: parseFloat(vario.dataset.limitKnots)
  };
})()
"""


# Whether the page's data has a needle value at a time (centiseconds).
NEEDLE_AT = r"""
(() => {
  const d = JSON.parse(document.getElementById('flight-data').textContent).track;
  let sum = 0, i = 0;
  for (; i < d.n; i++) { sum += d.t[i]; if (sum >= %d) break; }
  let on = 0;
  for (const [from, value] of d.hasNeedle) if (from <= i) on = value;
  return on;
})()
"""


def on_screen(probe, x_arcsec, y_arcsec):
    v = probe["view"]
    east = (y_arcsec - v["originY"]) * v["feetPerArcsecond"]
    north = (x_arcsec - v["originX"]) * v["feetPerArcsecond"]
    px = v["left"] + (east - v["west"]) * v["scale"]
    py = v["top"] + (v["north"] - north) * v["scale"]
    a, b, c, d, e, f = probe["map"]
    return a * px + c * py + e, b * px + d * py + f


def angle_apart(a, b):
    return abs((a - b + 180) % 360 - 180)


def seek(page, t):
    page.evaluate("location.hash = '#t=%s'" % t)
    page.wait_for("Math.abs(parseFloat(document.documentElement.dataset.t) - %s) < 0.01" % t)


def clock(page):
    return page.evaluate("parseFloat(document.documentElement.dataset.t)")


def check_moments(page, folder, summary, data, fail, name):
    times = chosen_times(summary, data["end"])
    rows = trace_rows(folder / "trace.csv", [t for _, t in times])
    for what, t in times:
        row = rows.get(t)
        if not fail.check(row is not None, "%s: no trace row at %d s" % (name, t)):
            continue
        seek(page, t)
        p = page.evaluate(PROBE)
        at = "%s at %d s (%s)" % (name, t, what)
        gx, gy = on_screen(p, float(row["x_arcsec"]), float(row["y_arcsec"]))
        off = math.hypot(p["glider"]["x"] - gx, p["glider"]["y"] - gy)
        fail.check(off <= PIXELS, "%s: the glider is drawn %.2f px from the trace's position" % (at, off))
        tug_there = row["tug_present"] == "1"
        fail.check(p["tug"] is not None and p["tug"]["hidden"] != tug_there,
                   "%s: the tug is %s, the trace says %s" % (at, "hidden" if p["tug"] is None or p["tug"]["hidden"]
                                                             else "drawn", "present" if tug_there else "absent"))
        if tug_there and p["tug"] is not None:
            tx, ty = on_screen(p, float(row["tug_x_arcsec"]), float(row["tug_y_arcsec"]))
            off = math.hypot(p["tug"]["x"] - tx, p["tug"]["y"] - ty)
            fail.check(off <= PIXELS, "%s: the tug is drawn %.2f px from the trace's position" % (at, off))
        # The needle's value where the data has one there, else the glider's climb rate.
        needle_on = page.evaluate(NEEDLE_AT % (t * 100))
        fpm = float(row["needle_fpm"] if needle_on else row["vertical_speed_fpm"])
        knots = max(-p["limit"], min(p["limit"], fpm / FPM_PER_KNOT))
        expected = p["zero"] + knots * p["perKnot"]
        apart = angle_apart(p["needle"], expected)
        fail.check(apart <= DEGREES, "%s: the needle stands at %.2f°, the trace's %.0f ft/min puts it at %.2f°"
                   % (at, p["needle"], fpm, expected))


def check_events(page, summary, fail, name):
    items = page.evaluate(
        "[...document.querySelectorAll('ol#events li[data-t][data-kind]')]"
        ".map(e => [parseFloat(e.dataset.t), e.dataset.kind])")
    times = [t for t, _ in items]
    fail.check(times == sorted(times), "%s: the events are not in time order" % name)

    def near(kind, t):
        return any(k == kind and abs(u - t) < 0.02 for u, k in items)

    tow = summary["tow"]
    fail.check(near("tow", tow["start_s"]), "%s: no tow event at %.2f s" % (name, tow["start_s"]))
    fail.check(near("release", tow["release_s"]), "%s: no release event at %.2f s" % (name, tow["release_s"]))
    touchdown = summary["landing"]["touchdown_s"]
    fail.check(near("touchdown", touchdown), "%s: no touchdown event at %.2f s" % (name, touchdown))
    climbs = [t for t, k in items if k == "climb"]
    fail.check(len(climbs) == len(summary["thermals"]),
               "%s: %d climb events, the summary has %d climbs" % (name, len(climbs), len(summary["thermals"])))
    for climb in summary["thermals"]:
        fail.check(near("climb", climb["start_s"]), "%s: no climb event at %.2f s" % (name, climb["start_s"]))


def centre_of(page, selector):
    return page.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                         " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))


def check_controls(page, summary, data, fail, name):
    start, end = data["start"], data["end"]
    page.evaluate("document.activeElement && document.activeElement.blur()")
    for key, code, expected in (("End", "End", end), ("Home", "Home", start), ("ArrowRight", "ArrowRight", start + 5)):
        page.key(key, code, {"End": 35, "Home": 36, "ArrowRight": 39}[key])
        got = clock(page)
        fail.check(abs(got - expected) < 0.01, "%s: the %s key left the clock at %.2f s, not %.2f s" % (name, key, got, expected))

    x, y = centre_of(page, "input#time")
    page.click(x, y)
    got = clock(page)
    fail.check(abs(got - (start + end) / 2) < 0.03 * (end - start),
               "%s: a click in the slider's middle left the clock at %.0f s of %.0f-%.0f s" % (name, got, start, end))

    release = summary["tow"]["release_s"]
    page.evaluate("document.querySelector('ol#events li[data-kind=release]').scrollIntoView()")
    x, y = centre_of(page, "ol#events li[data-kind=release] button")
    page.click(x, y)
    got = clock(page)
    fail.check(abs(got - release) < 0.02, "%s: the release event moved the clock to %.2f s, not %.2f s" % (name, got, release))

    page.evaluate("scrollTo(0, 0)")
    x, y = centre_of(page, "button#play")
    before = clock(page)
    page.click(x, y)
    time.sleep(0.4)
    label = page.evaluate("document.getElementById('play').getAttribute('aria-label')")
    page.click(x, y)
    after = clock(page)
    fail.check(after > before and label == "Pause",
               "%s: play moved the clock from %.2f s to %.2f s, labelled %r" % (name, before, after, label))
    page.wait_for("location.hash === '#t=' + Math.round(parseFloat(document.documentElement.dataset.t))", 2)


def check_page(browser, folder, shots, fail):
    folder = pathlib.Path(folder).resolve()
    name = folder.name
    if not fail.check((folder / "replay.html").is_file(), "%s: simhost left no replay.html" % name):
        return
    summary = json.loads((folder / "summary.json").read_text())
    page = devtools.Page(browser)
    page.size(1280, 800)
    page.open((folder / "replay.html").as_uri())
    data = page.evaluate("(() => { const d = JSON.parse(document.getElementById('flight-data').textContent);"
                         " return { start: d.start, end: d.end }; })()")
    check_moments(page, folder, summary, data, fail, name)
    check_events(page, summary, fail, name)
    check_controls(page, summary, data, fail, name)

    # The screenshots show a climb with its thermal.
    climb = max(summary["thermals"], key=lambda c: c["end_s"] - c["start_s"])
    moment = math.floor((climb["start_s"] + climb["end_s"]) / 2)
    seek(page, moment)
    page.screenshot(str(shots / ("replay-%s-1280x800.png" % name)))
    page.size(390, 844, mobile=True)
    seek(page, moment + 1)
    wide = page.evaluate("document.documentElement.scrollWidth")
    fail.check(wide <= 390, "%s: at a phone's width the page is %d px wide" % (name, wide))
    # The barograph keeps its labels as large as on a wide screen (about 8 px
    # there), scrolling sideways rather than shrinking to the phone's width.
    label = page.evaluate("(() => { const t = document.querySelector('#barograph .time-ticks text');"
                          " return t ? t.getBoundingClientRect().height : 0; })()")
    fail.check(label >= 8, "%s: at a phone's width the barograph's time labels are %.1f px high" % (name, label))
    page.screenshot(str(shots / ("replay-%s-390x844.png" % name)))
    for error in page.errors():
        fail.lines.append("%s: %s" % (name, error))


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    chromium = devtools.chromium_or_say_why_not()
    if not chromium:
        return SKIPPED
    shots = pathlib.Path(argv[1])
    shots.mkdir(parents=True, exist_ok=True)
    fail = Failures()
    began = time.monotonic()
    with devtools.Browser(chromium) as browser:
        for folder in argv[2:]:
            check_page(browser, folder, shots, fail)
    for line in fail.lines:
        print("FAIL " + line)
    print("%d pages checked in %.1f s; screenshots in %s" % (len(argv) - 2, time.monotonic() - began, shots))
    return 1 if fail.lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
