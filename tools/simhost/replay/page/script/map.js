// The map's moving things: the glider and the tow aircraft, their tracks up
// to the clock, the rope, and the thermals as they are at that time.
(function (replay) {
  "use strict";

  var TRACK_CHUNK = 256;  // samples per path of a drawn track
  var data = replay.data, colours = replay.colours, svgElement = replay.svgElement, indexAt = replay.indexAt;
  var tr = replay.track, n = tr.n, S = replay.frame;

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
  var drawGliderTrack = makeTrack(gliderTrackLayer, tr.x, tr.y, null);
  var drawTugTrack = makeTrack(tugTrackLayer, tr.tx, tr.ty, tr.tug);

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

  // Draws the map's moving things at time t, the frame already sampled there.
  replay.drawMap = function (t) {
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
  };
})(replay);
