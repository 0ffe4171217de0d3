// The maker's packer, off the page's thread: loads packer.js (and through it the packer's module
// and the palette's quantiser) as soon as the page starts it, then packs each request
// { id, photos, fit, dither } and answers { id, type: "step", line } while it works, then
// { id, type: "done", result } or { id, type: "error", line }.
"use strict";

importScripts("packer.js");

// Once loaded, the page hears { type: "loaded" }, or { type: "unloaded", line } if it could not be.
const loading = self.loadPacker(new URL(".", self.location.href).href);
loading.then(() => self.postMessage({ type: "loaded" }),
             (error) => self.postMessage({ type: "unloaded", line: String(error?.message ?? error) }));

// A copy of a typed array with a buffer of its own, which the answer hands over without copying
// the packer's whole memory.
const own = (array) => array.slice();

self.addEventListener("message", async ({ data }) => {
  const { id, photos, fit, dither } = data;
  const step = (line) => self.postMessage({ id, type: "step", line });
  try {
    let packer;
    try {
      step("loading the packer…");
      packer = await loading;
    } catch (error) {
      throw new Error(`the packer could not be loaded: ${error.message}`);
    }
    step("packing…");
    const started = performance.now();
    const made = packer.pack({ photos, fit, dither });
    const ms = performance.now() - started;
    const result = {
      store: own(made.store),
      first: { indices: own(made.first.indices), palette: own(made.first.palette) },
      second: { indices: own(made.second.indices) },
      shownColumns: made.shownColumns,
      warnings: [...made.warnings],
      report: [...made.report],
      ms,
    };
    self.postMessage({ id, type: "done", result },
                     [result.store.buffer, result.first.indices.buffer, result.first.palette.buffer,
                      result.second.indices.buffer]);
  } catch (error) {
    self.postMessage({ id, type: "error", line: String(error?.message ?? error) });
  }
});
