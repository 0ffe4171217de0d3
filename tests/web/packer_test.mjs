// The page's packer under Node.js, no browser: packer.js from the page folder packs photos made
// here into stores that keep the store's rules and play natively, and refuses what it cannot pack
// in one line.
//
//   node packer_test.mjs PAGE_FOLDER NATIVE_UVRA
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import test from "node:test";

const [pageFolder, nativeUvra] = process.argv.slice(2);
const kSkipped = 77;
const kStoreLimit = 200_000; // the most the page plays
const kFirstTitleColour = 12; // entry 1, the title's dark grey (6-bit 3) as the screen shows it

function skip(reason) {
  console.log(`web_packer skipped: ${reason}`);
  process.exit(kSkipped);
}
for (const name of ["packer.js", "uvra-pack.js", "uvra-pack.wasm", "image-q.js"]) {
  if (!pageFolder || !fs.existsSync(path.join(pageFolder, name))) {
    skip(`no ${name} in ${pageFolder} (cmake --preset web && cmake --build --preset web)`);
  }
}
const { loadPacker } = createRequire(import.meta.url)(path.resolve(pageFolder, "packer.js"));
const packer = await loadPacker(pageFolder);

// A photo's worth of detail, as a canvas's ImageData gives it: gradients, a disc, fine stripes
// and some noise, in colour.
function photo(width, height, seed) {
  const rgba = new Uint8ClampedArray(width * height * 4);
  let noise = seed;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      noise = (noise * 1103515245 + 12345) >>> 0;
      const u = x / width;
      const v = y / height;
      const disc = Math.hypot(u - 0.5, v - 0.45) < 0.25 ? 1 : 0;
      const i = 4 * (y * width + x);
      rgba[i] = 40 + 200 * u * (1 - disc) + 180 * disc + (noise >>> 29);
      rgba[i + 1] = 30 + 180 * v + 20 * Math.sin(x / 3 + seed);
      rgba[i + 2] = 120 + 100 * Math.sin(3 * u + 2 * v + seed) * (1 - disc);
      rgba[i + 3] = 255;
    }
  }
  return { width, height, rgba };
}

// The store's records as its banner places them: "... at bytes FIRST and SECOND.".
function recordOffsets(store) {
  const banner = new TextDecoder().decode(store.subarray(0, 100));
  const found = /at bytes (\d+) and (\d+)\./.exec(banner);
  assert.ok(found, `the store opens with its banner: ${JSON.stringify(banner)}`);
  return { first: Number(found[1]), second: Number(found[2]) };
}

// Checks the store's rules on what pack gave, and that the native show plays the store to its
// end.
function expectPlayableStore(result) {
  const { store, first, second } = result;
  assert.ok(store instanceof Uint8Array && store.length <= kStoreLimit, `${store.length} bytes`);
  const palette = first.palette;
  assert.equal(palette.length, 768);
  assert.deepEqual([...palette.subarray(0, 6)], [0, 0, 0, kFirstTitleColour, kFirstTitleColour, kFirstTitleColour]);
  // Every component is a DAC level widened as the screen shows it: 6 bits, (v << 2) | (v >> 4).
  for (const value of palette) assert.equal(value & 3, value >> 6, `component ${value}`);
  assert.equal(first.indices.length, 64000);
  assert.equal(second.indices.length, 64000);
  assert.equal(result.shownColumns, 194);
  const sizes = /record 1: (\d+) bytes, record 2: (\d+) bytes/.exec(result.report.join("\n"));
  assert.ok(sizes, result.report.join("\n"));
  const offsets = recordOffsets(store);
  assert.ok(Number(sizes[1]) <= offsets.second - offsets.first, `record 1 fits: ${sizes[1]} bytes`);
  assert.equal(store.length, offsets.second + Number(sizes[2]));
  assert.match(result.report.join("\n"), /PSNR against the input: picture 1 [\d.]+ dB, picture 2 [\d.]+ dB/);
  if (!nativeUvra) return;
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "uvra-packer-"));
  try {
    fs.writeFileSync(path.join(data, "UVRA.EXE"), store);
    const run = spawnSync(nativeUvra, ["--headless", "--data", data], { stdio: ["ignore", "ignore", "pipe"] });
    assert.equal(run.status, 0, `uvra --headless --data of the store: ${run.stderr}`);
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

// One line, no newline in it, that says what is wrong.
function expectOneLineRefusal(options, pattern) {
  assert.throws(() => packer.pack(options), (error) => {
    assert.ok(error instanceof Error);
    assert.ok(!error.message.includes("\n"), `one line: ${JSON.stringify(error.message)}`);
    assert.match(error.message, pattern);
    return true;
  });
}

test("two photos of their own sizes pack into a store that plays natively", () => {
  for (const fit of ["cover", "contain", "stretch"]) {
    const result = packer.pack({ photos: [photo(800, 600, 1), photo(500, 700, 2)], fit, dither: 1 });
    expectPlayableStore(result);
  }
});

test("a panorama packs into both pictures", () => {
  const result = packer.pack({ photos: [photo(2000, 800, 3)], fit: "cover", dither: 0.5 });
  expectPlayableStore(result);
});

test("what the packer refuses gives one line, and it packs again after", () => {
  const good = photo(400, 300, 4);
  const cases = [
    [{ photos: [{ width: 0, height: 0, rgba: new Uint8ClampedArray(0) }, good] }, /picture 1 has no pixels/],
    [{ photos: [good, { width: 20000, height: 10, rgba: new Uint8ClampedArray(800000) }] },
      /picture 2: .*20000x10 .*at most 12000 pixels on a side and 100 megapixels/],
    [{ photos: [{ width: 20000, height: 10, rgba: new Uint8ClampedArray(800000) }] }, /the panorama: /],
    [{ photos: [good, { width: 10, height: 10, rgba: new Uint8ClampedArray(7) }] }, /picture 2: 7 bytes of RGBA/],
    [{ photos: [good, good, good] }, /two photos, or one panorama/],
    [{ photos: [good, good], fit: "tile" }, /cover, contain or stretch, not 'tile'/],
    [{ photos: [good, good], dither: 2 }, /from 0 to 1, not 2/],
  ];
  for (const [options, pattern] of cases) expectOneLineRefusal(options, pattern);
  expectPlayableStore(packer.pack({ photos: [good, photo(300, 400, 5)] }));
});

test("a photo too busy for record 1 is dithered less, and the packer says so", () => {
  const busy = photo(320, 200, 6);
  for (let i = 0; i < busy.rgba.length; i++) if (i % 4 !== 3) busy.rgba[i] = (i * 7 + (i >> 10)) & 255;
  const result = packer.pack({ photos: [busy, photo(320, 200, 7)], fit: "cover", dither: 1 });
  expectPlayableStore(result);
  assert.equal(result.warnings.length, 1);
  assert.match(result.warnings[0], /^record 1 did not fit with dithering 1.00 in 254 colours/);
});
