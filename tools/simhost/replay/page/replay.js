// The replay: one clock drives the map, the barograph, the variometer and the
// texts. The flight is decoded once into typed arrays; a redraw finds its
// sample by binary search and touches a fixed set of elements, so a day-long
// flight redraws as fast as a short one.
(function () {
  "use strict";

  var SVG_NS = "http://www.w3.org/2000/svg";
  var FPM_PER_KNOT = 6076.12 / 60;
  var TRACK_CHUNK = 256;  // samples per path of a drawn track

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

  // ---- the map ------------------------------------------------------------

  var mapSvg = document.getElementById("map");
  var live = document.getElementById("live") || (mapSvg ? svgElement("g", { id: "live" }, mapSvg) : null);
  if (mapSvg) {
    var vb = mapSvg.viewBox && mapSvg.viewBox.baseVal;
    if (vb && vb.width && vb.height) mapSvg.style.aspectRatio = vb.width + " / " + vb.height;
  }

  var thermalLayer = svgElement("g", { "class": "replay-thermals", stroke: colours.thermal || "#e69f00" }, live);
  var trackLayer = svgElement("g", { "class": "replay-tracks", fill: "none", "stroke-linejoin": "round" }, live);
  var tugTrackLayer = svgElement("g", { "class": "replay-tug-track", stroke: colours.tug || "#d62728",
    "stroke-width": 3, "stroke-opacity": 0.7 }, trackLayer);
  var gliderTrackLayer = svgElement("g", { "class": "replay-glider-track", stroke: colours.glider || "#0060b0",
    "stroke-width": 1.8 }, trackLayer);
  var rope = svgElement("line", { id: "rope", stroke: colours.rope || "#555555", "stroke-width": 1.2,
    "stroke-dasharray": "3 2", visibility: "hidden" }, live);
  var tugSymbol = svgElement("g", { id: "tug", visibility: "hidden" }, live);
  svgElement("path", { d: "M0,-8 L1.6,-5 L1.6,-2 L10,-1 L10,2 L1.6,2 L1.2,6 L4.5,7 L4.5,9 L-4.5,9 L-4.5,7 L-1.2,6 L-1.6,2 L-10,2 L-10,-1 L-1.6,-2 L-1.6,-5 Z",
    fill: colours.tug || "#d62728", stroke: "white", "stroke-width": 1 }, tugSymbol);
  var glider = svgElement("g", { id: "glider" }, live);
  svgElement("path", { d: "M0,-7 L1,-3 L1,-1.2 L14,-0.6 L14,1 L1,1.4 L0.7,8 L4,8.6 L4,10 L-4,10 L-4,8.6 L-0.7,8 L-1,1.4 L-14,1 L-14,-0.6 L-1,-1.2 L-1,-3 Z",
    fill: colours.glider || "#0060b0", stroke: "white", "stroke-width": 1 }, glider);

  // A track is cut into paths of TRACK_CHUNK samples, each made once; a
  // redraw shows the whole ones before the clock and remakes only the one it
  // is in, so its cost does not grow with the flight.
  function makeTrack(layer, xs, ys, present) {
    var chunks = [];
    for (var c = 0; c * TRACK_CHUNK < n; c++) {
      chunks.push({ path: null, from: c * TRACK_CHUNK, to: Math.min(n - 1, (c + 1) * TRACK_CHUNK) });
    }
    var head = svgElement("path", { d: "" }, layer);
    var shown = 0;  // chunks fully shown
    function pathText(from, to) {
      var d = "", pen = false;
      for (var i = from; i <= to; i++) {
        if (present && !present[i]) { pen = false; continue; }
        d += (pen ? "L" : "M") + xs[i].toFixed(1) + "," + ys[i].toFixed(1);
        pen = true;
      }
      return d;
    }
    function ensure(c) {
      var chunk = chunks[c];
      if (!chunk.path) chunk.path = svgElement("path", { d: pathText(chunk.from, chunk.to) }, layer);
      return chunk.path;
    }
    return function draw(i, hx, hy, headPresent) {
      var current = Math.min(chunks.length - 1, Math.floor(i / TRACK_CHUNK));
      while (shown < current) ensure(shown++).removeAttribute("visibility");
      while (shown > current) ensure(--shown).setAttribute("visibility", "hidden");
      var from = current * TRACK_CHUNK;
      var d = pathText(from, i);
      if (headPresent && d) d += "L" + hx.toFixed(1) + "," + hy.toFixed(1);
      head.setAttribute("d", d);
    };
  }
  var drawGliderTrack = makeTrack(gliderTrackLayer, X, Y, null);
  var drawTugTrack = makeTrack(tugTrackLayer, TX, TY, TUG);

  // Thermals: each slot's changes split into lives (a jump of more than a
  // radius, or an empty slot, starts a new one); a life is drawn at its
  // centre of the moment while it lasts and faint where it ended.
  var thermalRadius = (data.thermals && data.thermals.radius) || 0;
  var lives = [];
  (function buildLives() {
    var changes = (data.thermals && data.thermals.changes) || [];
    var open = {};
    var jump = Math.max(thermalRadius, 10);
    for (var c = 0; c < changes.length; c++) {
      var t = changes[c][0], slot = changes[c][1], x = changes[c][2], y = changes[c][3];
      var life = open[slot];
      if (life && (x === null || Math.hypot(x - life.xs[life.xs.length - 1], y - life.ys[life.ys.length - 1]) > jump)) {
        life.end = t;
        open[slot] = life = null;
      }
      if (x === null) continue;
      if (!life) {
        life = open[slot] = { slot: slot, start: t, end: Infinity, ts: [], xs: [], ys: [] };
        lives.push(life);
      }
      life.ts.push(t); life.xs.push(x); life.ys.push(y);
    }
    for (var l = 0; l < lives.length; l++) {
      var v = lives[l];
      v.times = new Float64Array(v.ts);
      v.g = svgElement("g", { "class": "thermal-life", visibility: "hidden" }, thermalLayer);
      v.circle = thermalRadius > 0 ? svgElement("circle", { r: thermalRadius, fill: colours.thermal || "#e69f00",
        "fill-opacity": 0.15, "stroke-width": 1.5 }, v.g) : null;
      v.marker = svgElement("path", { d: "M-5,0h10M0,-5v10", "stroke-width": 2 }, v.g);
      v.state = "";
    }
  })();

  function drawThermals(t) {
    for (var l = 0; l < lives.length; l++) {
      var v = lives[l];
      if (t < v.start) {
        if (v.state !== "hidden") { v.g.setAttribute("visibility", "hidden"); v.state = "hidden"; }
        continue;
      }
      var k = indexAt(v.times, Math.min(t, v.end));
      var state = (t >= v.end ? "replaced" : "active") + k;
      if (state === v.state) continue;
      v.state = state;
      var x = v.xs[k], y = v.ys[k];
      v.g.removeAttribute("visibility");
      v.g.setAttribute("opacity", t >= v.end ? 0.3 : 1);
      v.g.setAttribute("class", t >= v.end ? "thermal-life replaced" : "thermal-life");
      if (v.circle) { v.circle.setAttribute("cx", x); v.circle.setAttribute("cy", y); }
      v.marker.setAttribute("transform", "translate(" + x + " " + y + ")");
    }
  }

  // ---- the barograph --------------------------------------------------------

  var baro = document.getElementById("barograph");
  var baroView = baro ? {
    t0: parseFloat(baro.getAttribute("data-t0")), t1: parseFloat(baro.getAttribute("data-t1")),
    x0: parseFloat(baro.getAttribute("data-x0")), x1: parseFloat(baro.getAttribute("data-x1")),
    top: parseFloat(baro.getAttribute("data-top")), bottom: parseFloat(baro.getAttribute("data-bottom"))
  } : null;
  var cursorLayer = baro ? (document.getElementById("cursor-layer") || svgElement("g", { id: "cursor-layer" }, baro)) : null;
  var cursor = cursorLayer ? svgElement("line", { id: "cursor", stroke: "#222222", "stroke-width": 1.5,
    y1: baroView.top, y2: baroView.bottom }, cursorLayer) : null;

  function baroX(t) {
    return baroView.x0 + (t - baroView.t0) / (baroView.t1 - baroView.t0 || 1) * (baroView.x1 - baroView.x0);
  }

  // ---- the variometer -------------------------------------------------------

  var vario = document.getElementById("vario");
  var needle = document.getElementById("needle");
  var zeroDeg = parseFloat(vario.getAttribute("data-zero-deg"));
  var degPerKnot = parseFloat(vario.getAttribute("data-deg-per-knot"));
  var limitKnots = parseFloat(vario.getAttribute("data-limit-knots"));
  (function drawDial() {
    var marks = document.getElementById("dial-marks");
    var numbers = document.getElementById("dial-numbers");
    for (var q = -2 * limitKnots; q <= 2 * limitKnots; q++) {
      var kt = q / 2;
      var a = (zeroDeg + kt * degPerKnot - 90) * Math.PI / 180;  // 0 degrees points up
      var major = q % 2 === 0;
      var r0 = major ? 74 : 80;
      svgElement("line", { x1: 100 + r0 * Math.cos(a), y1: 100 + r0 * Math.sin(a),
        x2: 100 + 90 * Math.cos(a), y2: 100 + 90 * Math.sin(a), "stroke-width": major ? 3 : 1.5 }, marks);
      if (major) {
        var text = svgElement("text", { x: (100 + 60 * Math.cos(a)).toFixed(1), y: (105 + 60 * Math.sin(a)).toFixed(1) }, numbers);
        text.textContent = String(Math.abs(kt));
      }
    }
    // The signs sit inside the numbers, either side of zero.
    var up = (zeroDeg + 1.5 * degPerKnot - 90) * Math.PI / 180, down = (zeroDeg - 1.5 * degPerKnot - 90) * Math.PI / 180;
    svgElement("text", { x: (100 + 36 * Math.cos(up)).toFixed(1), y: (106 + 36 * Math.sin(up)).toFixed(1), "font-size": 16 }, numbers).textContent = "+";
    svgElement("text", { x: (100 + 36 * Math.cos(down)).toFixed(1), y: (106 + 36 * Math.sin(down)).toFixed(1), "font-size": 16 }, numbers).textContent = "\u2212";
  })();

  function needleAngle(knots) {
    var k = Math.max(-limitKnots, Math.min(limitKnots, knots));
    return zeroDeg + k * degPerKnot;
  }

  // ---- texts: phase, status, messages, console, events ----------------------

  var consoleRows = data.console || [];
  var consoleTimes = timesOf(consoleRows);
  var statusRows = [], messageRows = [];
  for (var c = 0; c < consoleRows.length; c++) {
    if (consoleRows[c][1] === "status") statusRows.push(consoleRows[c]);
    else if (consoleRows[c][1] === "message") messageRows.push(consoleRows[c]);
  }
  var statusTimes = timesOf(statusRows), messageTimes = timesOf(messageRows);
  var CONSOLE_SHOWN = 80, MESSAGES_SHOWN = 3;

  // How many of `times` are at or before t.
  function countUpTo(times, t) {
    if (!times.length || times[0] > t) return 0;
    return indexAt(times, t) + 1;
  }

  function formatClock(seconds) {
    var s = Math.max(0, Math.round(seconds));
    var h = Math.floor(s / 3600), m = Math.floor(s / 60) % 60, r = s % 60;
    return h + ":" + (m < 10 ? "0" : "") + m + ":" + (r < 10 ? "0" : "") + r;
  }

  var elements = {
    phase: document.getElementById("phase"), status: document.getElementById("status"),
    messages: document.getElementById("messages"), console: document.getElementById("console"),
    events: document.getElementById("events"), clock: document.getElementById("clock"),
    time: document.getElementById("time"), play: document.getElementById("play"),
    speed: document.getElementById("speed"), airspeed: document.getElementById("airspeed"),
    altitude: document.getElementById("altitude"), groundSpeed: document.getElementById("ground-speed"),
    climbRate: document.getElementById("climb-rate"), varioSource: document.getElementById("vario-source"),
    varioCaption: document.getElementById("vario-caption"), windArrow: document.getElementById("wind-arrow"),
    windText: document.getElementById("wind-text")
  };

  document.getElementById("title").textContent = data.title || "Replay";
  document.getElementById("source").textContent = "Replay of " + (data.source || "a flight") +
    (data.scenario && data.scenario !== data.title ? ", " + data.scenario : "");
  if (data.consoleDropped) {
    var dropped = document.getElementById("console-dropped");
    dropped.hidden = false;
    dropped.textContent = data.consoleDropped + " later lines are not kept.";
  }
  elements.windArrow.setAttribute("stroke", colours.wind || "#333333");
  if (!anyNeedle) {
    elements.varioSource.textContent = "from track";
    elements.varioCaption.textContent = "Climb rate from the track, knots (no needle)";
  }

  // A climb's text is its figures, so it is named; the other texts say what happened.
  function eventText(kind, text) {
    if (kind === "climb") return "Climb " + text;
    var words = text || kind.replace(/-/g, " ");
    return words.charAt(0).toUpperCase() + words.slice(1);
  }
  function eventColour(kind) {
    if (kind === "climb") return colours.climb || "#2e8b2e";
    if (kind === "thermal-replaced") return colours.thermal || "#e69f00";
    if (kind.indexOf("tug") === 0 || kind === "tow" || kind === "rope-broke") return colours.tug || "#d62728";
    if (kind.indexOf("task") === 0 || kind === "turnpoint" || kind === "finish") return colours.task || "#b8408a";
    return colours.glider || "#0060b0";
  }

  var eventRows = data.events || [];
  var eventTimes = timesOf(eventRows);
  var eventItems = [];
  for (var e = 0; e < eventRows.length; e++) {
    var li = document.createElement("li");
    li.setAttribute("data-t", eventRows[e][0]);
    li.setAttribute("data-kind", eventRows[e][1]);
    var button = document.createElement("button");
    button.type = "button";
    var time = document.createElement("span");
    time.className = "event-time";
    time.textContent = formatClock(eventRows[e][0] - start);
    button.appendChild(time);
    var mark = document.createElement("span");
    mark.className = "event-mark";
    mark.setAttribute("aria-hidden", "true");
    mark.style.color = eventColour(eventRows[e][1]);
    mark.textContent = "\u25cf";
    button.appendChild(mark);
    button.appendChild(document.createTextNode(eventText(eventRows[e][1], eventRows[e][2])));
    li.appendChild(button);
    elements.events.appendChild(li);
    eventItems.push(li);
  }
  elements.events.addEventListener("click", function (event) {
    var item = event.target.closest("li[data-t]");
    if (item) seek(parseFloat(item.getAttribute("data-t")));
  });

  var windRows = data.wind || [];
  var windTimes = timesOf(windRows);
  if (!windRows.length) document.getElementById("wind").style.display = "none";

  var shown = { status: -1, messages: -1, console: -1, event: -2, wind: -1, phase: -1 };

  function drawTexts(t) {
    var p = S.phase;
    if (p !== shown.phase) { shown.phase = p; elements.phase.textContent = phases[p] || "\u2013"; }
    var s = countUpTo(statusTimes, t);
    if (s !== shown.status) {
      shown.status = s;
      elements.status.textContent = s ? statusRows[s - 1][2].replace(/^status:\s*/, "") : "\u2013";
    }
    var m = countUpTo(messageTimes, t);
    if (m !== shown.messages) {
      shown.messages = m;
      var lines = [];
      for (var i = Math.max(0, m - MESSAGES_SHOWN); i < m; i++) lines.push(messageRows[i][2].replace(/^message:\s*/, "").replace(/\n\s+/g, "\n"));
      elements.messages.textContent = lines.join("\n");
    }
    var cn = countUpTo(consoleTimes, t);
    if (cn !== shown.console) {
      shown.console = cn;
      var list = elements.console;
      list.textContent = "";
      var from = Math.max(0, cn - CONSOLE_SHOWN);
      for (var j = from; j < cn; j++) {
        var item = document.createElement("li");
        item.className = "kind-" + consoleRows[j][1];
        var stamp = document.createElement("span");
        stamp.className = "console-time";
        stamp.textContent = consoleRows[j][0].toFixed(1) + "  ";
        item.appendChild(stamp);
        item.appendChild(document.createTextNode(consoleRows[j][2]));
        list.appendChild(item);
      }
      list.scrollTop = list.scrollHeight;
    }
    var ev = countUpTo(eventTimes, t + 0.005) - 1;
    if (ev !== shown.event) {
      shown.event = ev;
      for (var q = 0; q < eventItems.length; q++) {
        eventItems[q].className = q < ev ? "past" : q === ev ? "current" : "";
      }
      // The list scrolls itself, not the page, to keep the current event in view.
      var list = elements.events, now = eventItems[Math.max(0, ev)];
      if (now && (now.offsetTop < list.scrollTop || now.offsetTop + now.offsetHeight > list.scrollTop + list.clientHeight)) {
        list.scrollTop = Math.max(0, now.offsetTop - list.clientHeight / 3);
      }
    }
    var w = countUpTo(windTimes, t) - 1;
    if (w < 0 && windRows.length) w = 0;
    if (w !== shown.wind && w >= 0) {
      shown.wind = w;
      var windFrom = windRows[w][1], windKnots = windRows[w][2];
      // Drawn pointing south, the way a north wind blows: turned by the
      // direction the wind comes from, it points where the air goes.
      elements.windArrow.setAttribute("transform", "rotate(" + windFrom.toFixed(0) + ")");
      elements.windText.textContent = Math.round(windFrom) + "\u00b0 " + windKnots.toFixed(0) + " kt";
    }
  }

  // ---- one redraw -------------------------------------------------------------

  var clock = start;
  var root = document.documentElement;

  function redraw() {
    var t = clock;
    sampleAt(t);
    var i = S.i;
    glider.setAttribute("transform", "translate(" + S.x.toFixed(2) + " " + S.y.toFixed(2) + ") rotate(" + S.hdg.toFixed(1) + ")");
    drawGliderTrack(i, S.x, S.y, true);
    drawTugTrack(i, S.tx, S.ty, S.tug === 1);
    if (S.tug) {
      tugSymbol.removeAttribute("visibility");
      tugSymbol.setAttribute("transform", "translate(" + S.tx.toFixed(2) + " " + S.ty.toFixed(2) + ") rotate(" + S.thdg.toFixed(1) + ")");
    } else {
      tugSymbol.setAttribute("visibility", "hidden");
    }
    if (S.rope && S.tug) {
      rope.removeAttribute("visibility");
      rope.setAttribute("x1", S.x.toFixed(2)); rope.setAttribute("y1", S.y.toFixed(2));
      rope.setAttribute("x2", S.tx.toFixed(2)); rope.setAttribute("y2", S.ty.toFixed(2));
    } else {
      rope.setAttribute("visibility", "hidden");
    }
    drawThermals(t);

    var fpm = S.hasNeedle ? S.needle : S.vs;
    var knots = fpm / FPM_PER_KNOT;
    needle.setAttribute("transform", "rotate(" + needleAngle(knots).toFixed(2) + " 100 100)");
    elements.varioSource.textContent = S.hasNeedle ? "needle" : "from track";
    elements.climbRate.textContent = (knots >= 0 ? "+" : "\u2212") + Math.abs(knots).toFixed(1) + " kt";
    elements.airspeed.textContent = S.ias > 0 ? S.ias.toFixed(0) + " kt" : "\u2013";
    elements.altitude.textContent = S.alt.toFixed(0) + " ft";
    elements.groundSpeed.textContent = S.gs.toFixed(0) + " kt";

    if (cursor) {
      var bx = baroX(t).toFixed(1);
      cursor.setAttribute("x1", bx); cursor.setAttribute("x2", bx);
    }
    drawTexts(t);
    if (document.activeElement !== elements.time || !dragging.slider) elements.time.value = String(t);
    elements.clock.textContent = formatClock(t - start) + " of " + formatClock(end - start);
    root.setAttribute("data-t", String(Math.round(t * 100) / 100));
    writeHash(false);
  }

  // ---- the clock and its controls ---------------------------------------------

  var playing = false, lastFrame = 0, lastHash = 0, hashShown = null;
  var dragging = { slider: false, baro: false };

  function clamp(t) { return Math.max(start, Math.min(end, t)); }

  function seek(t) {
    if (!isFinite(t)) return;
    clock = clamp(t);
    redraw();
  }

  // The address follows the clock at most every HASH_EVERY ms (browsers
  // refuse a flood of history changes), the last position always written.
  var HASH_EVERY = 400, hashTimer = 0;
  function writeHash(now) {
    var stamp = Date.now();
    if (!now && stamp - lastHash < HASH_EVERY) {
      if (!hashTimer) hashTimer = setTimeout(function () { hashTimer = 0; writeHash(true); }, HASH_EVERY);
      return;
    }
    lastHash = stamp;
    var text = "#t=" + Math.round(clock);
    if (text === hashShown || text === location.hash) { hashShown = text; return; }
    hashShown = text;
    try { history.replaceState(null, "", text); } catch (err) { /* a page that may not change its address keeps its clock */ }
  }

  function setPlaying(on) {
    playing = on;
    if (playing && clock >= end) clock = start;
    elements.play.innerHTML = playing ? "&#10074;&#10074;" : "&#9654;";
    elements.play.setAttribute("aria-label", playing ? "Pause" : "Play");
    elements.play.setAttribute("aria-pressed", playing ? "true" : "false");
    if (playing) { lastFrame = 0; requestAnimationFrame(tick); } else writeHash(true);
  }

  function tick(now) {
    if (!playing) return;
    if (lastFrame) {
      var speed = parseFloat(elements.speed.value) || 1;
      clock = clamp(clock + Math.min(0.25, (now - lastFrame) / 1000) * speed);
      redraw();
      if (clock >= end) { setPlaying(false); return; }
    }
    lastFrame = now;
    requestAnimationFrame(tick);
  }

  elements.time.min = String(start);
  elements.time.max = String(end);
  elements.time.step = "1";
  elements.time.addEventListener("input", function () { dragging.slider = true; seek(parseFloat(elements.time.value)); });
  elements.time.addEventListener("change", function () { dragging.slider = false; });
  elements.play.addEventListener("click", function () { setPlaying(!playing); });

  if (baro) {
    var baroSeek = function (event) {
      var m = baro.getScreenCTM();
      if (!m) return;
      var x = (event.clientX - m.e) / m.a;
      seek(baroView.t0 + (x - baroView.x0) / (baroView.x1 - baroView.x0 || 1) * (baroView.t1 - baroView.t0));
    };
    baro.addEventListener("pointerdown", function (event) {
      dragging.baro = true;
      if (baro.setPointerCapture) baro.setPointerCapture(event.pointerId);
      baroSeek(event);
    });
    baro.addEventListener("pointermove", function (event) { if (dragging.baro) baroSeek(event); });
    baro.addEventListener("pointerup", function () { dragging.baro = false; });
    baro.addEventListener("pointercancel", function () { dragging.baro = false; });
  }

  document.addEventListener("keydown", function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    var target = event.target;
    var tag = target && target.tagName;
    var native = tag === "INPUT" || tag === "SELECT" || tag === "TEXTAREA" || tag === "BUTTON";
    var step = event.shiftKey ? 60 : 5;
    switch (event.key) {
      case " ":
        if (native) return;
        setPlaying(!playing);
        break;
      case "ArrowLeft":
        if (tag === "INPUT" || tag === "SELECT") return;
        seek(clock - step);
        break;
      case "ArrowRight":
        if (tag === "INPUT" || tag === "SELECT") return;
        seek(clock + step);
        break;
      case "Home":
        if (tag === "INPUT" || tag === "SELECT") return;
        seek(start);
        break;
      case "End":
        if (tag === "INPUT" || tag === "SELECT") return;
        seek(end);
        break;
      default:
        return;
    }
    event.preventDefault();
  });

  function timeFromHash() {
    var m = /(?:^#|[#&])t=(-?[0-9]+(?:\.[0-9]+)?)/.exec(location.hash);
    return m ? parseFloat(m[1]) : NaN;
  }
  window.addEventListener("hashchange", function () {
    var t = timeFromHash();
    if (isFinite(t)) { hashShown = location.hash; seek(t); }
  });

  var first = timeFromHash();
  clock = isFinite(first) ? clamp(first) : start;
  redraw();
  root.dataset.ready = "1";
})();
