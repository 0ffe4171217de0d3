// Puts a new 320 x 200 picture on the canvas at each refresh of a 70.086 Hz display, by a timer
// as the show's page does, and tells how many refreshes it has drawn once a second.
function drawRefreshes(offscreen, options, tell) {
  const scaled = options.includes("scaled");
  if (scaled) {
    offscreen.width = 960;
    offscreen.height = 720;
  }
  const context = offscreen.getContext("2d", { alpha: false });
  const image = new ImageData(320, 200);
  const pixels = new Uint32Array(image.data.buffer);
  const box = new ImageData(960, 720);
  const boxPixels = new Uint32Array(box.data.buffer);
  const periodMs = 1000 / 70.086;
  let dueMs = performance.now();
  let refreshes = 0;
  const refresh = () => {
    for (; dueMs <= performance.now() + 0.5; dueMs += periodMs, refreshes += 1) {
      for (let i = 0; i < pixels.length; i += 1) {
        pixels[i] = 0xff000000 | (((i + 3 * refreshes) * 2654435761) >>> 8);
      }
    }
    if (scaled) {
      // Each picture row to its box rows, each pixel three wide: what CSS would enlarge.
      for (let y = 0; y < 720; y += 1) {
        const from = Math.floor((y * 200) / 720) * 320;
        for (let x = 0; x < 960; x += 1) boxPixels[y * 960 + x] = pixels[from + Math.floor(x / 3)];
      }
      context.putImageData(box, 0, 0);
    } else {
      context.putImageData(image, 0, 0);
    }
    if (refreshes % 70 === 0) tell(refreshes);
    setTimeout(refresh, Math.max(0, dueMs - performance.now()));
  };
  refresh();
}

if (typeof WorkerGlobalScope !== "undefined" && self instanceof WorkerGlobalScope) {
  self.onmessage = (event) =>
    drawRefreshes(event.data.offscreen, event.data.options, (n) => self.postMessage(n));
}
