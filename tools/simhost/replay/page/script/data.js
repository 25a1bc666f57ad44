// The flight's data decoded once into typed arrays, finding the sample at a
// time by binary search, and the frame's state that every redraw fills in
// place, so a day-long flight redraws as fast as a short one. Starts the
// object `replay` that the other parts share.
(function (replay) {
  "use strict";

  var SVG_NS = "http://www.w3.org/2000/svg";

  var data = JSON.parse(document.getElementById("flight-data").textContent);
  var colours = data.colours || {};

  function svgElement(name, attributes, parent) {
    var e = document.createElementNS(SVG_NS, name);
    for (var key in attributes) e.setAttribute(key, attributes[key]);
    if (parent) parent.appendChild(e);
    return e;
  }

  // ---- decoding ----------------------------------------------------------

  function undelta(values, n, scale, ArrayType) {
    var out = new ArrayType(n);
    var sum = 0;
    for (var i = 0; i < n; i++) {
      if (values && i < values.length) sum += values[i];
      out[i] = sum * scale;
    }
    return out;
  }

  function unrun(runs, n) {
    var out = new Uint8Array(n);
    if (!runs) return out;
    for (var r = 0; r < runs.length; r++) {
      var end = r + 1 < runs.length ? runs[r + 1][0] : n;
      out.fill(runs[r][1], runs[r][0], end);
    }
    return out;
  }

  function headings(values, n) {
    var out = undelta(values, n, 1, Float64Array);
    for (var i = 0; i < n; i++) out[i] = (((out[i] % 3600) + 3600) % 3600) / 10;
    return out;
  }

  var tr = data.track;
  var n = tr.n;
  var T = undelta(tr.t, n, 0.01, Float64Array);
  var X = undelta(tr.x, n, 0.1, Float64Array);
  var Y = undelta(tr.y, n, 0.1, Float64Array);
  var ALT = undelta(tr.alt, n, 1, Float64Array);
  var HDG = headings(tr.hdg, n);
  var IAS = undelta(tr.ias, n, 0.1, Float64Array);
  var GS = undelta(tr.gs, n, 0.1, Float64Array);
  var VS = undelta(tr.vs, n, 1, Float64Array);
  var NEEDLE = undelta(tr.needle, n, 1, Float64Array);
  var HAS_NEEDLE = unrun(tr.hasNeedle, n);
  var PHASE = unrun(tr.phase, n);
  var TUG = unrun(tr.tug, n);
  var ROPE = unrun(tr.rope, n);
  var TX = undelta(tr.tx, n, 0.1, Float64Array);
  var TY = undelta(tr.ty, n, 0.1, Float64Array);
  var TALT = undelta(tr.talt, n, 1, Float64Array);
  var THDG = headings(tr.thdg, n);
  var phases = data.phases || tr.phases || [];
  var anyNeedle = false;
  for (var k = 0; k < n && !anyNeedle; k++) anyNeedle = HAS_NEEDLE[k] === 1;

  var start = n ? T[0] : data.start || 0;
  var end = n ? T[n - 1] : data.end || 0;

  // The last index whose time is at or before t (0 before the first).
  function indexAt(times, t) {
    var lo = 0, hi = times.length - 1;
    if (hi < 0 || t < times[0]) return 0;
    while (lo < hi) {
      var mid = (lo + hi + 1) >> 1;
      if (times[mid] <= t) lo = mid; else hi = mid - 1;
    }
    return lo;
  }

  function timesOf(rows) {
    var out = new Float64Array(rows.length);
    for (var i = 0; i < rows.length; i++) out[i] = rows[i][0];
    return out;
  }

  // How many of `times` are at or before t.
  function countUpTo(times, t) {
    if (!times.length || times[0] > t) return 0;
    return indexAt(times, t) + 1;
  }

  // ---- the frame's state, filled in place --------------------------------

  var S = { i: 0, f: 0, x: 0, y: 0, alt: 0, hdg: 0, ias: 0, gs: 0, vs: 0, needle: 0, hasNeedle: 0,
    tug: 0, rope: 0, tx: 0, ty: 0, talt: 0, thdg: 0, phase: 0 };

  function lerp(a, b, f) { return a + (b - a) * f; }
  function lerpHeading(a, b, f) {
    var d = ((b - a + 540) % 360) - 180;
    return (a + d * f + 360) % 360;
  }

  function sampleAt(t) {
    var i = indexAt(T, t);
    var j = i + 1 < n ? i + 1 : i;
    var f = j > i && T[j] > T[i] ? Math.min(1, Math.max(0, (t - T[i]) / (T[j] - T[i]))) : 0;
    S.i = i; S.f = f;
    S.x = lerp(X[i], X[j], f); S.y = lerp(Y[i], Y[j], f);
    S.alt = lerp(ALT[i], ALT[j], f); S.hdg = lerpHeading(HDG[i], HDG[j], f);
    S.ias = lerp(IAS[i], IAS[j], f); S.gs = lerp(GS[i], GS[j], f);
    S.vs = lerp(VS[i], VS[j], f); S.needle = lerp(NEEDLE[i], NEEDLE[j], f);
    S.hasNeedle = HAS_NEEDLE[i]; S.phase = PHASE[i]; S.rope = ROPE[i];
    S.tug = TUG[i];
    // The tug is interpolated only while it exists at both ends.
    var tf = TUG[j] ? f : 0;
    S.tx = lerp(TX[i], TX[j], tf); S.ty = lerp(TY[i], TY[j], tf);
    S.talt = lerp(TALT[i], TALT[j], tf); S.thdg = lerpHeading(THDG[i], THDG[j], tf);
  }

  function formatClock(seconds) {
    var s = Math.max(0, Math.round(seconds));
    var h = Math.floor(s / 3600), m = Math.floor(s / 60) % 60, r = s % 60;
    return h + ":" + (m < 10 ? "0" : "") + m + ":" + (r < 10 ? "0" : "") + r;
  }

  replay.data = data;
  replay.colours = colours;
  replay.phases = phases;
  replay.anyNeedle = anyNeedle;
  replay.start = start;
  replay.end = end;
  // What the map draws its tracks from.
  replay.track = { n: n, x: X, y: Y, tug: TUG, tx: TX, ty: TY };
  replay.frame = S;
  replay.sampleAt = sampleAt;
  replay.indexAt = indexAt;
  replay.timesOf = timesOf;
  replay.countUpTo = countUpTo;
  replay.svgElement = svgElement;
  replay.formatClock = formatClock;
})(replay);
