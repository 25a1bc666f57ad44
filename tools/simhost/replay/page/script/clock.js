// One redraw of everything at the clock's time, the clock and its controls
// (play, speed, slider, keys), and the time in the address.
(function (replay) {
  "use strict";

  var start = replay.start, end = replay.end, formatClock = replay.formatClock;
  var elements = {
    clock: document.getElementById("clock"), time: document.getElementById("time"),
    play: document.getElementById("play"), speed: document.getElementById("speed")
  };

  // ---- one redraw -------------------------------------------------------------

  var clock = start;
  var root = document.documentElement;

  function redraw() {
    var t = clock;
    replay.sampleAt(t);
    replay.drawMap(t);
    replay.drawPanel(t);
    replay.drawBarograph(t);
    if (document.activeElement !== elements.time || !dragging.slider) elements.time.value = String(t);
    elements.clock.textContent = formatClock(t - start) + " of " + formatClock(end - start);
    root.setAttribute("data-t", String(Math.round(t * 100) / 100));
    writeHash(false);
  }

  // ---- the clock and its controls ---------------------------------------------

  var playing = false, lastFrame = 0, lastHash = 0, hashShown = null;
  var dragging = { slider: false };

  function clamp(t) { return Math.max(start, Math.min(end, t)); }

  function seek(t) {
    if (!isFinite(t)) return;
    clock = clamp(t);
    redraw();
  }
  replay.seek = seek;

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
})(replay);
