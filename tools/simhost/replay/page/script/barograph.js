// The barograph's cursor, and the pointer on the barograph moving the clock.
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

  replay.drawBarograph = function (t) {
    if (!cursor) return;
    var bx = baroX(t).toFixed(1);
    cursor.setAttribute("x1", bx); cursor.setAttribute("x2", bx);
  };

  // A press or a drag on the barograph moves the clock to the time under it.
  var dragging = false;
  if (baro) {
    var baroSeek = function (event) {
      var m = baro.getScreenCTM();
      if (!m) return;
      var x = (event.clientX - m.e) / m.a;
      replay.seek(baroView.t0 + (x - baroView.x0) / (baroView.x1 - baroView.x0 || 1) * (baroView.t1 - baroView.t0));
    };
    baro.addEventListener("pointerdown", function (event) {
      dragging = true;
      if (baro.setPointerCapture) baro.setPointerCapture(event.pointerId);
      baroSeek(event);
    });
    baro.addEventListener("pointermove", function (event) { if (dragging) baroSeek(event); });
    baro.addEventListener("pointerup", function () { dragging = false; });
    baro.addEventListener("pointercancel", function () { dragging = false; });
  }
})(replay);
