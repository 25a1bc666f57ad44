// The panel beside the map: the variometer and its readouts, the phase, the
// status, the messages, the console, the wind and the list of events.
(function (replay) {
  "use strict";

  var FPM_PER_KNOT = 6076.12 / 60;
  var data = replay.data, colours = replay.colours, svgElement = replay.svgElement;
  var timesOf = replay.timesOf, countUpTo = replay.countUpTo, formatClock = replay.formatClock;
  var S = replay.frame, phases = replay.phases, start = replay.start;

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


  var elements = {
    phase: document.getElementById("phase"), status: document.getElementById("status"),
    messages: document.getElementById("messages"), console: document.getElementById("console"),
    events: document.getElementById("events"), airspeed: document.getElementById("airspeed"),
    altitude: document.getElementById("altitude"), groundSpeed: document.getElementById("ground-speed"),
    climbRate: document.getElementById("climb-rate"), varioSource: document.getElementById("vario-source"),
    varioCaption: document.getElementById("vario-caption"), windArrow: document.getElementById("wind-arrow"),
    windText: document.getElementById("wind-text")
  };

  document.getElementById("title").textContent = data.title || "Replay";
  document.getElementById("source").textContent = "Replay of " + (data.source || "a flight") +
    (data.scenario && data.scenario !== data.title ? ", " + data.scenario : "");
  // A log keeps only fixes: it has no console, status or messages to show,
  // which the panel says rather than standing empty.
  var noStatus = data.fromLog ? "none in a log" : "\u2013";
  var noMessages = data.fromLog ? "none in a log" : "";
  if (data.fromLog) {
    elements.status.className = "none";
    elements.messages.className = "none";
  }
  if (!consoleRows.length) {
    elements.console.hidden = true;
    var noConsole = document.getElementById("console-none");
    noConsole.hidden = false;
    noConsole.textContent = data.fromLog ? "An IGC log keeps no console lines." : "The flight printed no console lines.";
  }
  if (data.consoleDropped) {
    var dropped = document.getElementById("console-dropped");
    dropped.hidden = false;
    dropped.textContent = data.consoleDropped + " later lines are not kept.";
  }
  elements.windArrow.setAttribute("stroke", colours.wind || "#333333");
  if (!replay.anyNeedle) {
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
    if (item) replay.seek(parseFloat(item.getAttribute("data-t")));
  });

  var windRows = data.wind || [];
  var windTimes = timesOf(windRows);
  // Without wind (a log has none) the row is left out.
  if (!windRows.length) document.querySelector(".wind-readout").style.display = "none";

  var shown = { status: -1, messages: -1, console: -1, event: -2, wind: -1, phase: -1 };

  function drawTexts(t) {
    var p = S.phase;
    if (p !== shown.phase) { shown.phase = p; elements.phase.textContent = phases[p] || "\u2013"; }
    var s = countUpTo(statusTimes, t);
    if (s !== shown.status) {
      shown.status = s;
      elements.status.textContent = s ? statusRows[s - 1][2].replace(/^status:\s*/, "") : noStatus;
    }
    var m = countUpTo(messageTimes, t);
    if (m !== shown.messages) {
      shown.messages = m;
      var lines = [];
      for (var i = Math.max(0, m - MESSAGES_SHOWN); i < m; i++) lines.push(messageRows[i][2].replace(/^message:\s*/, "").replace(/\n\s+/g, "\n"));
      elements.messages.textContent = lines.join("\n") || noMessages;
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

  // Draws the variometer, its readouts and the texts at time t, the frame
  // already sampled there.
  replay.drawPanel = function (t) {
    var fpm = S.hasNeedle ? S.needle : S.vs;
    var knots = fpm / FPM_PER_KNOT;
    needle.setAttribute("transform", "rotate(" + needleAngle(knots).toFixed(2) + " 100 100)");
    elements.varioSource.textContent = S.hasNeedle ? "needle" : "from track";
    elements.climbRate.textContent = (knots >= 0 ? "+" : "\u2212") + Math.abs(knots).toFixed(1) + " kt";
    elements.airspeed.textContent = S.ias > 0 ? S.ias.toFixed(0) + " kt" : "\u2013";
    elements.altitude.textContent = S.alt.toFixed(0) + " ft";
    elements.groundSpeed.textContent = S.gs.toFixed(0) + " kt";
    drawTexts(t);
  };
})(replay);
