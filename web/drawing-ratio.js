// Linked as a JavaScript library: the canvas pixels SDL makes for each CSS pixel. At a phone's
// full ratio (2.6 to 3.5) the canvas is 2,400 pixels or more on its long side, and the
// browser's GPU, or its software stand-in, fills all of them every frame. The page draws at
// most 1920 on the long side (the smallest text stays above 28 pixels) and the browser scales
// that up. Taps land where drawn: SDL maps them through the same ratio.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var canvas = Module['canvas'];
    var cssLongSide = (canvas && Math.max(canvas.clientWidth, canvas.clientHeight)) ||
                      Math.max(window.innerWidth, window.innerHeight, 1);
    return Math.min(ratio, Math.max(1.0, 1920 / cssLongSide));
  },
});
