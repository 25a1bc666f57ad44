// The barograph's cursor, and the pointer on the barograph moving the clock.
// On a narrow screen the barograph is wider than its panel, which scrolls
// sideways: the cursor is kept in view, a swipe scrolls and a tap moves the
// clock.
(function (replay) {
  "use strict";

  var svgElement = replay.svgElement;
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

  // The same width as the style's narrow layout; only there is the panel
  // measured, so a wide page redraws without reading its layout.
  var narrow = window.matchMedia ? window.matchMedia("(max-width: 820px)") : { matches: false };
  var panel = baro ? baro.parentNode : null;
  var baroWidth = baro && baro.viewBox && baro.viewBox.baseVal ? baro.viewBox.baseVal.width : 0;

  function keepInView(bx) {
    if (!narrow.matches || !baroWidth || panel.scrollWidth <= panel.clientWidth) return;
    var px = bx * baro.clientWidth / baroWidth, margin = panel.clientWidth / 8;
    if (px < panel.scrollLeft + margin || px > panel.scrollLeft + panel.clientWidth - margin) {
      panel.scrollLeft = Math.max(0, px - panel.clientWidth / 2);
    }
  }

  replay.drawBarograph = function (t) {
    if (!cursor) return;
    var bx = baroX(t);
    cursor.setAttribute("x1", bx.toFixed(1)); cursor.setAttribute("x2", bx.toFixed(1));
    if (!dragging) keepInView(bx);
  };

  // A press or a drag on the barograph moves the clock to the time under it;
  // a finger on the narrow page's scrolling barograph moves it only when it
  // lifts without having scrolled (the browser then cancels the pointer).
  var dragging = false, tap = null;
  function scrolls() { return narrow.matches && panel.scrollWidth > panel.clientWidth; }
  if (baro) {
    var baroSeek = function (event) {
      var m = baro.getScreenCTM();
      if (!m) return;
      var x = (event.clientX - m.e) / m.a;
      replay.seek(baroView.t0 + (x - baroView.x0) / (baroView.x1 - baroView.x0 || 1) * (baroView.t1 - baroView.t0));
    };
    baro.addEventListener("pointerdown", function (event) {
      if (event.pointerType === "touch" && scrolls()) { tap = event.pointerId; return; }
      dragging = true;
      if (baro.setPointerCapture) baro.setPointerCapture(event.pointerId);
      baroSeek(event);
    });
    baro.addEventListener("pointermove", function (event) { if (dragging) baroSeek(event); });
    baro.addEventListener("pointerup", function (event) {
      if (tap === event.pointerId) baroSeek(event);
      tap = null;
      dragging = false;
    });
    baro.addEventListener("pointercancel", function () { tap = null; dragging = false; });
  }
})(replay);
