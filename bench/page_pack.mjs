// Packs pictures through the page's packer (packer.js of the page folder) under Node.js, as the
// maker page does in a browser, and prints its report as uvra-pack prints its own: the pictures
// are decoded by ImageMagick to RGBA, as a canvas would give them. bench/pack_quality.sh runs it
// for the page's column; it also times a pack ("--time").
//
//   node bench/page_pack.mjs PAGE_FOLDER OUT [--fit HOW] [--dither AMOUNT] [--time] PICTURE...
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

const args = process.argv.slice(2);
const [pageFolder, out] = args;
const options = { fit: "cover", dither: 1 };
const pictures = [];
let timed = false;
for (let i = 2; i < args.length; i++) {
  if (args[i] === "--fit") options.fit = args[++i];
  else if (args[i] === "--dither") options.dither = Number(args[++i]);
  else if (args[i] === "--time") timed = true;
  else pictures.push(args[i]);
}
if (!pageFolder || !out || pictures.length < 1 || pictures.length > 2) {
  console.error("usage: node page_pack.mjs PAGE_FOLDER OUT [--fit HOW] [--dither AMOUNT] [--time] PICTURE...");
  process.exit(64);
}

// A picture as a canvas's ImageData gives it: width, height and 8-bit RGBA.
function decoded(file) {
  const [width, height] = execFileSync("identify", ["-format", "%w %h", `${file}[0]`])
    .toString().trim().split(" ").map(Number);
  const rgba = execFileSync("convert", [`${file}[0]`, "-depth", "8", "rgba:-"], { maxBuffer: 1 << 30 });
  return { width, height, rgba: new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length) };
}

try {
  const { loadPacker } = createRequire(import.meta.url)(path.resolve(pageFolder, "packer.js"));
  const loadStart = performance.now();
  const packer = await loadPacker(pageFolder);
  const loadMs = performance.now() - loadStart;
  const photos = pictures.map(decoded);
  const packStart = performance.now();
  const result = packer.pack({ photos, ...options });
  const packMs = performance.now() - packStart;
  fs.writeFileSync(out, result.store);
  for (const line of [...result.warnings, ...result.report]) console.log(`page_pack: ${line}`);
  if (timed) console.log(`page_pack: loaded in ${loadMs.toFixed(0)} ms, packed in ${packMs.toFixed(0)} ms`);
} catch (error) {
  console.error(`page_pack: ${error.message}`);
  process.exit(1);
}
