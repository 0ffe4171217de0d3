// The maker (make.html) in a real browser: photos made by ImageMagick go in through its file
// inputs, the preview shows both pictures as the store does, and the store it offers for
// download plays natively to its end and gives, line by line, the trace the show's page gives of
// it; the same for a panorama. A file that is not a picture, and a photo the packer refuses, are
// said in one line; the fit and the dithering repack; Play and Share carry that very store in
// their link; the keyboard reaches every control; the page fits a phone and a wide screen. It
// reports how long two 12-megapixel JPEGs take from being chosen to the preview shown.
// Usage: node maker_test.mjs PAGE_FOLDER [NATIVE_UVRA DATA_DIR]
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { assertSameTrace, convertTool, firstPage, headlessTrace, launchChromium, nativeArgs,
         runOnPage, serve, traceNatively } from "./harness.mjs";

const kStore = "UVRA.EXE";
const kQuery = "seed=3&keys=1500:f1,9000"; // the show both sides play of each store
const kPackTimeout = 60_000;

const pageFolder = path.resolve(process.argv[2] ?? "");
const nativeUvra = process.argv[3] ? path.resolve(process.argv[3]) : null;
const hasNative = Boolean(nativeUvra && fs.existsSync(nativeUvra));
const work = fs.mkdtempSync(path.join(os.tmpdir(), "uvra-maker-"));

// The test's photos, made by ImageMagick: two of 4:3 and 3:4 with detail, a panorama, two of 12
// megapixels, and a file that only looks like a photo by its name.
function makePhotos() {
  const photos = {
    first: ["-seed", "1", "-size", "1600x1200", "plasma:red-blue"],
    second: ["-size", "1200x1600", "gradient:yellow-navy", "-swirl", "200"],
    panorama: ["-seed", "2", "-size", "2000x600", "plasma:green-orange"],
    large1: ["-seed", "3", "-size", "4000x3000", "plasma:", "-quality", "92"],
    large2: ["-seed", "4", "-size", "4000x3000", "plasma:orange-purple", "-quality", "92"],
  };
  const files = {};
  for (const [name, args] of Object.entries(photos)) {
    files[name] = path.join(work, `${name}.jpg`);
    execFileSync(convertTool, [...args, files[name]]);
  }
  // The first photo as a camera held sideways stores it: its Exif says to turn it a quarter
  // clockwise (orientation 6) to show it upright.
  files.sideways = path.join(work, "sideways.jpg");
  fs.writeFileSync(files.sideways, withOrientation(fs.readFileSync(files.first), 6));
  // A strip longer than the packer takes a picture, too thin for the browser to reduce.
  files.strip = path.join(work, "strip.png");
  execFileSync(convertTool, ["-size", "13000x2", "xc:teal", files.strip]);
  files.notPicture = path.join(work, "holiday.jpg");
  fs.writeFileSync(files.notPicture, "These are the notes of the holiday, not a photo.\n");
  return files;
}

// A JPEG with an Exif segment (APP1) after its start whose one entry is the Orientation tag.
function withOrientation(jpeg, orientation) {
  const tiff = Buffer.from([0x4d, 0x4d, 0, 0x2a, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation,
                            0, 0, 0, 0, 0, 0]);
  const body = Buffer.concat([Buffer.from("Exif\0\0", "latin1"), tiff]);
  const length = Buffer.from([(body.length + 2) >> 8, (body.length + 2) & 0xff]);
  return Buffer.concat([jpeg.subarray(0, 2), Buffer.from([0xff, 0xe1]), length, body, jpeg.subarray(2)]);
}

// Waits for the maker's preview of the latest pack; resolves to the store, its link and what
// the pack took.
async function waitForPreview(page) {
  await page.waitForFunction(() => ["ready", "error"].includes(document.body.dataset.state),
                             null, { timeout: kPackTimeout });
  const problem = await page.locator("#problem").textContent();
  assert.equal(await page.evaluate(() => document.body.dataset.state), "ready", `packed: ${problem}`);
  return page.evaluate(() => ({ store: Array.from(window.uvraMaker.result.store),
                                link: window.uvraMaker.link, timing: window.uvraMaker.timing }));
}

// The store offered for download, as saved from the browser's download.
async function downloadStore(page, folder) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#download").click()]);
  assert.equal(download.suggestedFilename(), kStore);
  fs.mkdirSync(folder, { recursive: true });
  const file = path.join(folder, kStore);
  await download.saveAs(file);
  return fs.readFileSync(file);
}

// Whether two stores' bytes are the same, without listing them all where they aren't.
const sameBytes = (a, b) => Buffer.from(a).equals(Buffer.from(b));

// The bytes of a #store= link's store (base64url without padding).
const linkedStore = (link) => Buffer.from(new URL(link).hash.replace(/^#store=/, ""), "base64url");

// The store in folder played natively to exit 0, and its trace against the show's page's with
// that store as its UVRA.EXE, played headless in a copy of the page folder.
async function assertPlaysAsNative(page, folder, what) {
  execFileSync(nativeUvra, ["--headless", "--data", folder]);
  const copy = path.join(folder, "page");
  fs.cpSync(pageFolder, copy, { recursive: true });
  fs.copyFileSync(path.join(folder, kStore), path.join(copy, kStore));
  const server = await serve(copy);
  try {
    const browserTrace = await headlessTrace(page, server.url, kQuery);
    assertSameTrace(browserTrace, traceNatively(nativeUvra, folder, nativeArgs(kQuery)), what);
  } finally {
    await server.close();
  }
}

// The preview: both pictures at a whole scale, each pixel a block 1.2 times taller than wide or
// near it, in the packer's colours; picture 2's columns from 194 on hatched, with a legend.
async function assertPreview(page) {
  assert.equal(await page.locator("#legend").isVisible(), true, "the never-shown columns' legend");
  for (const id of ["shown-1", "shown-2"]) {
    const look = await previewLook(page, id, 0, 0);
    assert.ok(Number.isInteger(look.wide) && Number.isInteger(look.tall) && look.tall >= look.wide,
              `${id}: whole blocks, ${look.wide} x ${look.tall}`);
    assert.ok(look.tall <= Math.ceil(look.wide * 1.2), `${id}: ${look.wide} x ${look.tall}`);
  }
  const result = await page.evaluate(() => {
    const r = window.uvraMaker.result;
    return { shown: r.shownColumns, indices: Array.from(r.second.indices), palette: Array.from(r.first.palette) };
  });
  assert.equal(result.shown, 194);
  // A pixel of column 100 is drawn in the palette's colour exactly; the hatch marks one of
  // column 250 (unless it is near black).
  for (const [x, hatched] of [[100, false], [250, true]]) {
    for (let y = 20; y < 200; y += 40) {
      const index = result.indices[y * 320 + x];
      const colour = result.palette.slice(3 * index, 3 * index + 3);
      const drawn = (await previewLook(page, "shown-2", x, y)).colour.slice(0, 3);
      if (!hatched) assert.deepEqual(drawn, colour, `column ${x}, row ${y} as the palette says`);
      else if (colour.some((c) => c > 40)) {
        assert.ok(drawn.some((c, i) => c !== colour[i]), `column ${x}, row ${y} is marked`);
      }
    }
  }
}

// Makes a store from the photos on the maker at url, downloads it into folder, and checks it
// against its link and natively, played from the download and from the link.
async function makeAndCheck(page, url, { panorama, files, folder, what }) {
  await page.goto(`${url}make.html`);
  if (panorama) {
    await page.locator("input[name=mode][value=panorama]").check();
    await page.locator("#panorama").setInputFiles(files);
  } else {
    await page.locator("#picture-1").setInputFiles(files[0]);
    await page.locator("#picture-2").setInputFiles(files[1]);
  }
  const made = await waitForPreview(page);
  await assertPreview(page);
  const store = await downloadStore(page, folder);
  assert.ok(sameBytes(store, made.store), "the download is the store packed");
  assert.ok(sameBytes(linkedStore(made.link), made.store), "the link carries the store");
  assert.equal(await page.locator("#play").getAttribute("href"), made.link, "Play opens the link");
  if (!hasNative) return "not against native: no native uvra";
  await assertPlaysAsNative(page, folder, what);
  // The link itself, the store in its fragment, plays the same show on the maker's own server.
  const link = new URL(made.link);
  assertSameTrace(await headlessTrace(page, link.origin + link.pathname, kQuery, link.hash),
                  traceNatively(nativeUvra, folder, nativeArgs(kQuery)), `${what}, by its link`);
  return `${store.length} bytes`;
}

// Drops files on the maker's preview, away from the photos' slots, as a person drags them from
// their file manager.
async function dropOnPage(page, names) {
  const dropped = names.map((name) => [path.basename(name), fs.readFileSync(name).toString("base64")]);
  await page.evaluate((given) => {
    const transfer = new DataTransfer();
    for (const [name, base64] of given) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      transfer.items.add(new File([bytes], name, { type: "image/jpeg" }));
    }
    document.getElementById("preview").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true,
                                                                            cancelable: true }));
  }, dropped);
}

// The preview's canvases: their size in device pixels, and a pixel's colour in the hatched
// columns and left of them, at the screen pixel (x, y).
async function previewLook(page, canvasId, x, y) {
  return page.evaluate(([id, px, py]) => {
    const canvas = document.getElementById(id);
    const wide = canvas.width / 320;
    const tall = canvas.height / 200;
    const at = (sx) => Array.from(canvas.getContext("2d")
      .getImageData(Math.floor((sx + 0.5) * wide), Math.floor((py + 0.5) * tall), 1, 1).data);
    return { width: canvas.width, height: canvas.height, wide, tall, colour: at(px) };
  }, [canvasId, x, y]);
}

const cases = [
  ["two photos: the preview, and the store downloaded plays natively as on the page", async (page, url, files) =>
    makeAndCheck(page, url, { files: [files.first, files.second], folder: path.join(work, "two"),
                              what: "two photos" })],
  ["a panorama: the preview, and the store downloaded plays natively as on the page", async (page, url, files) =>
    makeAndCheck(page, url, { panorama: true, files: files.panorama, folder: path.join(work, "panorama"),
                              what: "the panorama" })],
  ["a file that is not a picture is said in one line, what was chosen stays, a sideways photo is upright", async (page, url, files) => {
    await page.goto(`${url}make.html`);
    await page.locator("#picture-1").setInputFiles(files.first);
    await page.locator("#picture-2").setInputFiles(files.notPicture);
    await page.locator("#problem").waitFor({ state: "visible", timeout: kPackTimeout });
    assert.equal(await page.locator("#problem").textContent(),
                 "picture 2: 'holiday.jpg' is not a picture this browser can read");
    assert.match(await page.locator(".slot[data-slot='0'] .slot-file").textContent(), /^first\.jpg \(1600x1200\)$/);
    // A photo stored sideways is read upright.
    await page.locator("#picture-1").setInputFiles(files.sideways);
    await page.locator(".slot[data-slot='0'] .slot-file", { hasText: "sideways.jpg (1200x1600)" }).waitFor();
    assert.equal(await page.locator("#status").textContent(), "Choose picture 2.");
    // The photo chosen then is packed with picture 1 as it was.
    await page.locator("#picture-2").setInputFiles(files.second);
    await waitForPreview(page);
    assert.equal(await page.locator("#problem").isVisible(), false);
    await page.locator("#picture-1").setInputFiles(files.notPicture);
    await page.locator("#problem").waitFor({ state: "visible" });
    assert.equal(await page.locator("#download").getAttribute("aria-disabled"), "false",
                 "the store made before is still offered");
  }],
  ["a photo the packer refuses is said in the packer's line", async (page, url, files) => {
    await page.goto(`${url}make.html`);
    await page.locator("input[name=mode][value=panorama]").check();
    await page.locator("#panorama").setInputFiles(files.strip);
    await page.locator("#problem").waitFor({ state: "visible", timeout: kPackTimeout });
    assert.match(await page.locator("#problem").textContent(),
                 /^the panorama: a picture of 13000x2 pixels, more than the packer takes \(at most 12000 pixels/);
    assert.equal(await page.evaluate(() => document.body.dataset.state), "error");
    assert.equal(await page.locator("#download").getAttribute("aria-disabled"), "true");
  }],
  ["two photos dropped on the page fill both; the fit and the dithering repack", async (page, url, files) => {
    await page.goto(`${url}make.html`);
    await dropOnPage(page, [files.first, files.second]);
    const cover = await waitForPreview(page);
    assert.match(await page.locator(".slot[data-slot='1'] .slot-file").textContent(), /^second\.jpg/);
    const leftColumn = () => page.evaluate(() => {
      const { second, first } = window.uvraMaker.result;
      return [0, 50, 100, 150].map((y) => Array.from(first.palette.slice(3 * second.indices[y * 320],
                                                                           3 * second.indices[y * 320] + 3)));
    });
    assert.ok((await leftColumn()).some((c) => c.some((v) => v > 0)), "cover fills picture 2's left edge");
    await page.locator("input[name=fit][value=contain]").check();
    const contain = await waitForPreview(page);
    assert.ok(!sameBytes(contain.store, cover.store), "contain packs anew");
    assert.deepEqual(await leftColumn(), [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]], "contain's black bar");
    await page.locator("#dither").fill("0");
    const plain = await waitForPreview(page);
    assert.ok(!sameBytes(plain.store, contain.store), "dithering 0 packs anew");
    assert.equal(await page.locator("#dither-value").textContent(), "0.00");
  }],
  ["each mode keeps its photos: a panorama not yet chosen offers nothing, two photos pack again", async (page, url, files) => {
    await page.goto(`${url}make.html`);
    await page.locator("#picture-1").setInputFiles([files.first, files.second]);
    const two = await waitForPreview(page);
    await page.locator("input[name=mode][value=panorama]").check();
    await page.locator("#status", { hasText: "Choose the panorama." }).waitFor();
    for (const control of ["#play", "#download"]) {
      assert.equal(await page.locator(control).getAttribute("aria-disabled"), "true", `${control} offers nothing`);
    }
    assert.equal(await page.locator("#share").isDisabled(), true);
    assert.equal(await page.locator("#pictures").isVisible(), false);
    await page.locator("input[name=mode][value=two]").check();
    assert.ok(sameBytes((await waitForPreview(page)).store, two.store), "the same store again");
  }],
  ["Share copies the link and says its length; Play opens it in a page of its own", async (page, url, files) => {
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: url });
    await page.goto(`${url}make.html`);
    await page.locator("#picture-1").setInputFiles([files.first, files.second]);
    const made = await waitForPreview(page);
    await page.locator("#share").click();
    await page.locator("#shared", { hasText: "characters" }).waitFor();
    assert.equal(await page.locator("#shared").textContent(),
                 `The link is copied: ${made.link.length.toLocaleString("en")} characters.`);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), made.link);
    assert.equal(await page.locator("#share-link").inputValue(), made.link);
    assert.match(made.link, new RegExp(`^${url}index\\.html#store=[A-Za-z0-9_-]+$`));
    const [played] = await Promise.all([page.context().waitForEvent("page"), page.locator("#play").click()]);
    await played.waitForLoadState();
    assert.equal(played.url(), made.link);
    await played.close();
  }],
  ["the keyboard reaches every control; at 320 and 2560 px the page fits, the pictures whole", async (page, url, files) => {
    for (const width of [320, 2560]) {
      await page.setViewportSize({ width, height: width === 320 ? 640 : 1440 });
      await page.goto(`${url}make.html`);
      await page.locator("#picture-1").setInputFiles([files.first, files.second]);
      await waitForPreview(page);
      const reached = new Set();
      await page.locator("body").focus();
      for (let i = 0; i < 20; i += 1) {
        await page.keyboard.press("Tab");
        reached.add(await page.evaluate(() => document.activeElement.id || document.activeElement.name));
      }
      for (const control of ["picture-1", "picture-2", "mode", "fit", "dither", "play", "download", "share"]) {
        assert.ok(reached.has(control), `${width} px: Tab reaches ${control} (${[...reached]})`);
      }
      const fits = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth,
        canvases: [...document.querySelectorAll("canvas")].map((c) => c.getBoundingClientRect().right),
        ratio: window.devicePixelRatio,
      }));
      assert.ok(fits.page <= width, `${width} px: the page is ${fits.page} px wide`);
      assert.ok(fits.canvases.every((right) => right <= width), `${width} px: the pictures are within it`);
      const look = await previewLook(page, "shown-1", 0, 0);
      const css = await page.locator("#shown-1").boundingBox();
      assert.equal(css.width * fits.ratio, look.width, `${width} px: a canvas pixel a device pixel`);
    }
    await page.setViewportSize({ width: 1024, height: 768 });
  }],
  ["two 12-megapixel JPEGs, from chosen to the preview shown", async (page, url, files) => {
    await page.goto(`${url}make.html`);
    // The packer loaded, as it is while a person chooses.
    await page.waitForFunction(() => document.body.dataset.packer === "loaded", null, { timeout: kPackTimeout });
    const started = Date.now();
    await page.locator("#picture-1").setInputFiles([files.large1, files.large2]);
    const made = await waitForPreview(page);
    const outside = Date.now() - started;
    const { totalMs, readMs, packMs } = made.timing;
    return `${(totalMs / 1000).toFixed(2)} s on the page (reading ${(readMs / 1000).toFixed(2)} s, ` +
           `packing ${(packMs / 1000).toFixed(2)} s), ${(outside / 1000).toFixed(2)} s with the files' handing over`;
  }],
];

if (!fs.existsSync(path.join(pageFolder, "make.html")) || !fs.existsSync(path.join(pageFolder, "packer.js"))) {
  console.log("maker_test skipped: the page folder has no maker (make.html, packer.js)");
  process.exit(77);
}
if (!convertTool) {
  console.log("maker_test skipped: ImageMagick's convert is missing");
  process.exit(77);
}
const files = makePhotos();
const server = await serve(pageFolder);
const browser = await launchChromium({ acceptDownloads: true });
const page = await firstPage(browser);

let tally;
try {
  tally = await runOnPage(cases, page, [server.url, files]);
} finally {
  await browser.close();
  await server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${tally.passed} passed, ${tally.failed} failed`);
process.exit(tally.failed === 0 ? 0 : 1);
