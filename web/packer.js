// The packer on the page: loadPacker(baseUrl) fetches the packer's module (uvra-pack.js and
// uvra-pack.wasm) and the quantiser it takes its colours from (image-q.js) from the folder at
// baseUrl, and gives back a packer whose pack() makes a store of the user's photos as uvra-pack
// makes one: fitted with the same resampler, one palette by the same rules, the same rate control
// and record coder, the store read back by the program's own loader on an emulated PC before it
// is handed over. A classic script for a worker (importScripts) or a module worker, and a
// CommonJS module for Node.js; the player page never loads it.
//
//   const packer = await loadPacker(baseUrl);
//   const result = packer.pack({ photos, fit, dither });
//
// photos: [picture1, picture2] or [panorama], each { width, height, rgba } with rgba a
// Uint8ClampedArray (or Uint8Array) of width * height * 4, as a canvas's ImageData gives it;
// fit: "cover", "contain" or "stretch" (uvra-pack's --fit); dither: 0 to 1 (its --dither).
// result: { store: Uint8Array (the whole UVRA.EXE), first: { indices: Uint8Array(64000), palette:
// Uint8Array(768), 8-bit RGB as the screen shows it }, second: { indices: Uint8Array(64000) },
// shownColumns: 194 (picture 2's columns the pan shows), warnings: [lines], report: [lines] }.
// A photo the packer refuses, or a store it cannot make, throws an Error of one line.
(function (root) {
  "use strict";

  const kFits = { cover: 0, contain: 1, stretch: 2 };
  const kScreenPixels = 320 * 200;
  const kShownColumns = 194; // picture 2's columns the pan shows; the rest are never seen
  // The most points the quantiser is handed: the pictures' histogram, each colour repeated as
  // often as its pixels count, scaled down to this (the rarest colours, where they fall short of
  // one point, carried over to the next), which keeps image-q's last pass over its points short.
  const kMostPoints = 1 << 16;
  const kOpaque = 255;

  const inNode =
    typeof process === "object" && process !== null && typeof process.versions === "object" &&
    typeof process.versions.node === "string" && typeof importScripts !== "function";

  // The folder at baseUrl as a URL ending in "/": relative to the script's page or worker, or in
  // Node.js to the current folder (a path or a file: URL).
  function folderUrl(baseUrl) {
    let base = String(baseUrl === undefined ? "." : baseUrl);
    if (!base.endsWith("/")) base += "/";
    if (inNode) {
      if (/^file:/.test(base)) return base;
      return require("url").pathToFileURL(require("path").resolve(base)).href + "/";
    }
    return new URL(base, root.location ? root.location.href : undefined).href;
  }

  async function fetchBytes(url) {
    if (inNode) return new Uint8Array(require("fs").readFileSync(require("url").fileURLToPath(url)));
    const response = await fetch(url);
    if (!response.ok) throw new Error(`cannot fetch ${url}: HTTP ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // Whether this is a classic worker, whose importScripts runs a script as it is; a module
  // worker has the function too, but it refuses every call.
  function classicWorker() {
    if (typeof importScripts !== "function") return false;
    try {
      importScripts();
      return true;
    } catch {
      return false;
    }
  }

  // Runs the classic script at url and gives what it leaves as name: in Node.js as a CommonJS
  // module, in a worker through importScripts, in a module worker or a page through import().
  async function loadScript(url, name) {
    try {
      if (inNode) return require(require("url").fileURLToPath(url));
      if (!classicWorker()) await import(url);
      else importScripts(url);
    } catch (error) {
      throw new Error(`cannot load ${url}: ${error && error.message ? error.message : error}`);
    }
    if (typeof root[name] === "undefined") throw new Error(`${url} does not give ${name}`);
    return root[name];
  }

  // The quantiser's step the module calls while it packs (src/pack/page_colours.cpp): at most
  // `most` colours for the histogram (colours: 3 bytes each; counts: what each one's pixels count
  // for), the fixed colours (3 bytes each) left to the palette's rules, which put them first.
  // image-q's Wu quantiser, over plain RGB distances, as the PSNR it is judged by measures them;
  // the rules round its colours to the DAC's 6 bits.
  function colourFinder(iq) {
    const distance = new iq.distance.Euclidean();
    return function findColours(colours, counts, most, fixed) {
      let total = 0;
      for (let i = 0; i < counts.length; i++) total += counts[i];
      const scale = total > kMostPoints ? kMostPoints / total : 1;
      const container = new iq.utils.PointContainer();
      const points = container.getPointArray();
      let carried = 0;
      for (let i = 0; i < counts.length; i++) {
        carried += counts[i] * scale;
        const copies = Math.floor(carried);
        if (copies === 0) continue;
        carried -= copies;
        const point = iq.utils.Point.createByRGBA(
          colours[3 * i], colours[3 * i + 1], colours[3 * i + 2], kOpaque);
        for (let c = 0; c < copies; c++) points.push(point);
      }
      container.setWidth(points.length);
      container.setHeight(1);
      const wanted = Math.max(1, most - fixed.length / 3);
      const quantizer = new iq.palette.WuQuant(distance, wanted);
      quantizer.sample(container);
      const found = quantizer.quantizeSync().getPointContainer().getPointArray();
      const out = new Uint8Array(3 * Math.min(found.length, wanted));
      for (let k = 0; k < out.length / 3; k++) {
        out[3 * k] = found[k].r;
        out[3 * k + 1] = found[k].g;
        out[3 * k + 2] = found[k].b;
      }
      return out;
    };
  }

  function describe(value) {
    return typeof value === "string" ? `'${value}'` : String(value);
  }

  function photoName(index, count) {
    return count === 1 ? "the panorama" : `picture ${index + 1}`;
  }

  // The module's answer at `at` (src/pack/page_entry.cpp's Outcome, word by word), copied out.
  function readOutcome(module, at) {
    const words = module.HEAPU32.subarray(at >> 2, (at >> 2) + 11);
    const bytes = (pointer, count) => module.HEAPU8.slice(pointer, pointer + count);
    const text = (pointer, count) => new TextDecoder().decode(module.HEAPU8.subarray(pointer, pointer + count));
    const lines = (pointer, count) => text(pointer, count).split("\n").filter((line) => line !== "");
    if (words[0] !== 0) throw new Error(text(words[0], words[1]));
    return {
      store: bytes(words[2], words[3]),
      first: { indices: bytes(words[4], kScreenPixels), palette: bytes(words[6], 768) },
      second: { indices: bytes(words[5], kScreenPixels) },
      shownColumns: kShownColumns,
      warnings: lines(words[7], words[8]),
      report: lines(words[9], words[10]),
    };
  }

  function packWith(module, options) {
    const { photos, fit = "cover", dither = 1 } = options || {};
    if (!Array.isArray(photos) || (photos.length !== 1 && photos.length !== 2)) {
      throw new Error("give the packer two photos, or one panorama");
    }
    if (!Object.prototype.hasOwnProperty.call(kFits, fit)) {
      throw new Error(`the fit is cover, contain or stretch, not ${describe(fit)}`);
    }
    if (typeof dither !== "number" || !(dither >= 0 && dither <= 1)) {
      throw new Error(`the dithering is a number from 0 to 1, not ${describe(dither)}`);
    }
    const failure = () => {
      const at = module._uvra_pack_failure();
      const end = module.HEAPU8.indexOf(0, at);
      return new TextDecoder().decode(module.HEAPU8.subarray(at, end));
    };
    const count = photos.length;
    for (let index = 0; index < count; index++) {
      const photo = photos[index] || {};
      const name = photoName(index, count);
      const { width, height, rgba } = photo;
      if (!Number.isInteger(width) || !Number.isInteger(height)) {
        throw new Error(`${name}: its width and height are whole numbers, not ${describe(width)} and ${describe(height)}`);
      }
      if (!(rgba instanceof Uint8ClampedArray || rgba instanceof Uint8Array)) {
        throw new Error(`${name}: its pixels are a Uint8ClampedArray of RGBA, as ImageData gives them`);
      }
      if (width >= 0 && height >= 0 && rgba.length !== width * height * 4) {
        throw new Error(`${name}: ${rgba.length} bytes of RGBA for ${width}x${height} pixels, not ${width * height * 4}`);
      }
      // The module checks the size against the packer's limit before it makes room for it.
      const room = module._uvra_pack_photo(index, count, width, height);
      if (room === 0) throw new Error(failure());
      module.HEAPU8.set(rgba, room);
      if (!module._uvra_pack_fit(index, count, kFits[fit])) throw new Error(failure());
    }
    return readOutcome(module, module._uvra_pack_run(count, dither));
  }

  async function loadPacker(baseUrl) {
    const base = folderUrl(baseUrl);
    const [iq, createUvraPack, wasmBinary] = await Promise.all([
      loadScript(base + "image-q.js", "imageQ"),
      loadScript(base + "uvra-pack.js", "createUvraPack"),
      fetchBytes(base + "uvra-pack.wasm"),
    ]);
    const instance = await createUvraPack({
      wasmBinary,
      findColours: colourFinder(iq),
      print: () => {},
      printErr: () => {},
    });
    let stopped = null;
    return {
      pack(options) {
        if (stopped) throw new Error(`the packer stopped earlier (${stopped}): load it again`);
        try {
          return packWith(instance, options);
        } catch (error) {
          // The module's own failures are lines it gave; anything else (memory it could not
          // grow, a fault) leaves it unusable.
          if (error instanceof WebAssembly.RuntimeError) {
            stopped = error.message;
            throw new Error(`the packer stopped: ${error.message}`);
          }
          throw error;
        }
      },
    };
  }

  root.loadPacker = loadPacker;
  if (typeof module === "object" && module && module.exports) module.exports = { loadPacker };
})(typeof globalThis === "object" ? globalThis : self);
