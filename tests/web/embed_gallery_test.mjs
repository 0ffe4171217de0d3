// The page's embed, preview cards and gallery in a real browser: the main page's embed code, put
// in a page of the test's own, shows the show's poster with one Play button and nothing else,
// then the show; index.html and gallery.html carry a preview card whose posters exist, and every
// poster is a real frame within its size; the gallery lays its kinds out without overlap from a
// phone's width to a wide screen's; with reduced motion asked every page waits for Play; on a
// touch screen the hints speak of taps.
// Usage: node embed_gallery_test.mjs PAGE_FOLDER (the folder the web preset makes).
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { firstPage, launchChromium, overlap, runCases, runOnPage, serve,
         waitForRefreshes } from "./harness.mjs";

const kSlack = 0.5; // boxes that only touch may overlap by a rounding's worth
const kPosterBytes = 20 * 1024; // a poster's most
const kPosters = ["show", ...Array.from({ length: 11 }, (_, i) => `reveal-${i + 1}`),
                  ...Array.from({ length: 5 }, (_, i) => `closing-${i + 1}`)];
const kCardTags = ["og:title", "og:description", "og:type", "og:image", "twitter:card", "twitter:image"];
const kGalleryWidths = [320, 768, 1280, 2560];
const kTarget = 44; // the least side of a target a finger can hit
const kLookMs = 1000; // how long a page waiting for Play is watched for a show that must not start
const kLitPixels = 2000; // pixels not black that show the title or a picture is on the display

const pageFolder = path.resolve(process.argv[2] ?? "");
const hasPosters = fs.existsSync(path.join(pageFolder, "posters"));

// What a person sees and can use in frame (a page or an iframe's frame): the buttons, inputs and
// links shown, by id (or tag).
function visibleControls(frame) {
  return frame.evaluate(() => [...document.querySelectorAll("button, input, a, select, textarea")]
    .filter((e) => e.checkVisibility() && e.getBoundingClientRect().width > 0)
    .map((e) => e.id || e.tagName.toLowerCase()));
}

// The PNG's size from its header, or null where bytes is no PNG.
function pngSize(bytes) {
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (bytes.length < 24 || !signature.every((b, i) => bytes[i] === b)) return null;
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// Waits until at least least of the canvas's pixels in frame are not black.
async function waitForLit(frame, least) {
  await frame.waitForFunction((n) => {
    const data = window.uvraPage.picture().data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 0) count += 1;
    return count >= n;
  }, least, { timeout: 30_000 });
}

// Asserts that a page waiting for Play shows the show's poster, and starts no show meanwhile.
async function assertWaitsForPlay(frame, what, withPlay = true) {
  const poster = frame.locator("#poster");
  await poster.waitFor({ state: "visible", timeout: 10_000 });
  await frame.waitForFunction(() => document.getElementById("poster").naturalWidth > 0);
  assert.match(await poster.getAttribute("src"), /^posters\/show\.png$/, `${what}: the show's poster`);
  assert.equal(await frame.locator("#play").isVisible(), withPlay, `${what}: a Play button`);
  await frame.waitForTimeout(kLookMs);
  assert.equal(await frame.evaluate(() => window.uvraPage.show), null, `${what}: no show before Play`);
}

const cases = [
  ["the main page's embed code, in a page of its own, shows the poster, then the show, and no control", async (page, url) => {
    await page.goto(`${url}index.html?seed=1&reveal=3`);
    await page.locator("#embed").click();
    const code = await page.locator("#snippet").inputValue();
    assert.match(code, new RegExp(`^<iframe src="${url}embed\\.html\\?seed=1&amp;reveal=3" width="640" height="480" allow="fullscreen"[^>]*></iframe>$`));
    const snippetBox = await page.locator("#snippet").boundingBox();
    assert.ok(snippetBox && !overlap(snippetBox, await page.locator("#picture").boundingBox(), kSlack),
              "the code lies clear of the picture");
    // The test's own page: the code as given, and a frame of another shape beside it.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "uvra-embed-"));
    const wide = code.replace('width="640" height="480"', 'width="500" height="300"').replace("<iframe ", '<iframe id="wide" ');
    fs.writeFileSync(path.join(folder, "index.html"),
                     `<!doctype html><body style="margin:0">${code.replace("<iframe ", '<iframe id="main" ')}${wide}</body>`);
    const host = await serve(folder);
    try {
      await page.goto(host.url);
      const frames = {};
      for (const id of ["main", "wide"]) {
        frames[id] = await (await page.locator(`#${id}`).elementHandle()).contentFrame();
        await assertWaitsForPlay(frames[id], `the ${id} frame`);
        assert.deepEqual(await visibleControls(frames[id]), ["play"], `the ${id} frame: only Play`);
      }
      // The picture fills its frame at 4:3, letterboxed in the wider one.
      const boxOf = (frame) => frame.evaluate(() => {
        const r = document.getElementById("picture").getBoundingClientRect();
        return [r.left, r.top, r.width, r.height].map(Math.round);
      });
      assert.deepEqual(await boxOf(frames.main), [0, 0, 640, 480]);
      assert.deepEqual(await boxOf(frames.wide), [50, 0, 400, 300]);
      const frame = frames.main;
      await frame.locator("#play").click();
      await waitForRefreshes(frame, 20);
      await waitForLit(frame, kLitPixels);
      assert.equal(await frame.locator("#poster").isVisible(), false, "the show in the poster's place");
      assert.deepEqual(await visibleControls(frame), [], "no control while the show plays");
      assert.equal(await frames.wide.evaluate(() => window.uvraPage.show), null, "the other frame waits");
      // Keys go to the show: a space ends it, and its end screen offers Play again alone.
      await frame.locator("#stage").press("Space");
      await frame.locator("#text-mode").waitFor({ state: "visible", timeout: 30_000 });
      assert.equal(await frame.locator("#text-mode").getAttribute("data-exit-code"), "0");
      assert.deepEqual(await visibleControls(frame), ["again"], "the end screen: Play again");
    } finally {
      await host.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  }],
  ["index.html and gallery.html carry a preview card whose posters are PNGs within 20 KB", async (page, url) => {
    if (!hasPosters) return "skipped: this build has no posters (no picture store)";
    for (const name of ["index.html", "gallery.html"]) {
      const html = await (await page.request.get(`${url}${name}`)).text();
      const tags = new Map([...html.matchAll(/<meta (?:property|name)="([^"]+)" content="([^"]*)">/g)]
        .map((m) => [m[1], m[2]]));
      for (const tag of kCardTags) assert.ok(tags.get(tag), `${name} has ${tag}`);
      assert.match(tags.get("twitter:card"), /^(summary_large_image|player)$/);
      for (const tag of ["og:image", "twitter:image"]) {
        const address = new URL(tags.get(tag), `${url}${name}`).href;
        const response = await page.request.get(address);
        assert.equal(response.status(), 200, `${name}'s ${tag} ${address}`);
        const bytes = await response.body();
        const size = pngSize(bytes);
        assert.ok(size, `${name}'s ${tag} is a PNG`);
        assert.ok(bytes.length <= kPosterBytes, `${name}'s ${tag}: ${bytes.length} bytes`);
        // A large preview card wants a picture of 300 x 157 at the least.
        assert.ok(size.width >= 300 && size.height >= 157, `${name}'s ${tag}: ${size.width}x${size.height}`);
      }
    }
  }],
  ["every poster is a frame of the show of its own, 320 x 240, lit, within 20 KB", async (page, url) => {
    if (!hasPosters) return "skipped: this build has no posters (no picture store)";
    const names = fs.readdirSync(path.join(pageFolder, "posters")).sort();
    assert.deepEqual(names, kPosters.map((p) => `${p}.png`).sort());
    const seen = new Set();
    let largest = 0;
    for (const name of names) {
      const bytes = fs.readFileSync(path.join(pageFolder, "posters", name));
      assert.deepEqual(pngSize(bytes), { width: 320, height: 240 }, name);
      assert.ok(bytes.length <= kPosterBytes, `${name}: ${bytes.length} bytes`);
      largest = Math.max(largest, bytes.length);
      assert.ok(!seen.has(bytes.toString("base64")), `${name} is a frame of its own`);
      seen.add(bytes.toString("base64"));
    }
    // Each shows the picture, at least in part: a frame before the picture came would be black.
    await page.goto(`${url}gallery.html`);
    const lit = await page.evaluate(async (all) => {
      const shares = {};
      for (const name of all) {
        const bitmap = await createImageBitmap(await (await fetch(`posters/${name}`)).blob());
        const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
        context.drawImage(bitmap, 0, 0);
        const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
        let count = 0;
        for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 48) count += 1;
        shares[name] = count / (bitmap.width * bitmap.height);
      }
      return shares;
    }, names);
    for (const [name, share] of Object.entries(lit)) assert.ok(share > 0.2, `${name}: ${share} lit`);
    return `the largest ${largest} bytes`;
  }],
  ["the gallery at 320 to 2560 px: every kind with its poster, no two boxes overlap, targets of 44 px", async (page, url) => {
    for (const width of kGalleryWidths) {
      await page.setViewportSize({ width, height: 900 });
      await page.goto(`${url}gallery.html`);
      const items = page.locator("#gallery li");
      await items.nth(15).waitFor({ state: "attached" });
      assert.equal(await items.count(), 16);
      const posters = await page.locator("#gallery img").evaluateAll((all) => all.map((i) => i.getAttribute("src")));
      assert.deepEqual(posters, kPosters.slice(1).map((p) => `posters/${p}.png`), `${width}: the posters`);
      await assertWaitsForPlay(page, `the gallery at ${width}`, false);
      const check = async (when) => {
        const { boxes, scrollWidth } = await page.evaluate(() => {
          const all = [...document.querySelectorAll("#gallery li, #picture, #gallery img, button, a, input")]
            .filter((e) => e.checkVisibility() && e.getBoundingClientRect().width > 0);
          return {
            scrollWidth: document.documentElement.scrollWidth,
            boxes: all.map((e, i) => {
              const r = e.getBoundingClientRect();
              return { name: e.id || `${e.tagName.toLowerCase()} ${e.textContent.slice(0, 24)}`,
                       x: r.left + scrollX, y: r.top + scrollY, width: r.width, height: r.height,
                       inside: all.map((o, j) => j !== i && (o.contains(e) || e.contains(o))),
                       target: e.closest("#gallery") && /^(A|BUTTON)$/.test(e.tagName) };
            }),
          };
        });
        assert.ok(scrollWidth <= width, `${width} ${when}: nothing wider than the window (${scrollWidth})`);
        for (let i = 0; i < boxes.length; i += 1) {
          const a = boxes[i];
          if (a.target) {
            assert.ok(a.width >= kTarget && a.height >= kTarget, `${width} ${when}: ${a.name} ${a.width}x${a.height}`);
          }
          for (let j = i + 1; j < boxes.length; j += 1) {
            if (a.inside[j]) continue;
            assert.ok(!overlap(a, boxes[j], kSlack), `${width} ${when}: ${a.name} overlaps ${boxes[j].name}`);
          }
        }
      };
      await check("waiting");
      // A click plays the kind in the picture above, the show's controls showing under it.
      const button = page.locator('#gallery button[data-kind="reveal"][data-number="7"]');
      await button.click();
      await page.waitForFunction(() => {
        const s = window.uvraPage.show;
        return s?.kind === 7 && s.refresh && s.refresh.number >= s.from + 5;
      }, null, { timeout: 20_000 });
      assert.equal(await page.locator("#poster").isVisible(), false, `${width}: the show in the poster's place`);
      assert.ok(await page.locator("#picture").isVisible(), `${width}: the picture in view`);
      await check("playing");
      await page.locator("#stop").click();
    }
    await page.setViewportSize({ width: 1024, height: 768 });
  }],
];

// Cases with a browser of their own: reduced motion asked, a touch screen.
const ownCases = [
  ["with reduced motion asked, index, embed and gallery show the poster and wait for Play", async (url) => {
    const still = await launchChromium({ reducedMotion: "reduce" });
    try {
      const page = still.context.pages()[0] ?? (await still.context.newPage());
      for (const name of ["index.html", "embed.html"]) {
        await page.goto(`${url}${name}?seed=2`);
        await assertWaitsForPlay(page, name);
        await page.locator("#play").click();
        await waitForRefreshes(page, 10);
        await waitForLit(page, kLitPixels);
      }
      await page.goto(`${url}gallery.html`);
      await assertWaitsForPlay(page, "gallery.html", false);
      assert.equal(await page.locator("#gallery button").count(), 16);
    } finally {
      await still.close();
    }
  }],
  ["on a touch screen the hints speak of taps, the targets are 44 px, and a tap is the embed's key", async (url) => {
    const touch = await launchChromium({ hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 } });
    try {
      const page = touch.context.pages()[0] ?? (await touch.context.newPage());
      const hint = page.locator("#hint");
      await page.goto(`${url}index.html?seed=3`);
      await waitForRefreshes(page, 10);
      await page.locator("#screen").tap();
      await page.waitForFunction(() => document.getElementById("hint").textContent !== "");
      assert.match(await hint.textContent(), /tap/);
      assert.doesNotMatch(await hint.textContent(), /key|click|press/);
      for (const control of ["#stop", "#pause", "#fullscreen"]) {
        const box = await page.locator(control).boundingBox();
        assert.ok(box.width >= kTarget && box.height >= kTarget, `${control}: ${box.width}x${box.height}`);
      }
      await page.goto(`${url}gallery.html`);
      await hint.filter({ hasText: "tap" }).waitFor({ timeout: 10_000 });
      assert.doesNotMatch(await hint.textContent(), /key|click|press|choose/);
      // In the embed a tap on Play plays the show, and a tap on the picture is its key.
      await page.goto(`${url}embed.html?seed=3&closing=2`);
      await page.locator("#play").tap();
      await waitForRefreshes(page, 40);
      await page.locator("#screen").tap();
      await page.locator("#text-mode").waitFor({ state: "visible", timeout: 30_000 });
      assert.equal(await page.locator("#text-mode").getAttribute("data-exit-code"), "0");
    } finally {
      await touch.close();
    }
  }],
];

const full = await serve(pageFolder);
const browser = await launchChromium();
const page = await firstPage(browser);

const tally = { passed: 0, failed: 0 };
try {
  await runOnPage(cases, page, [full.url], tally);
  await runCases(ownCases, (run) => run(full.url), tally);
} finally {
  await browser.close();
  await full.close();
}
console.log(`${tally.passed} passed, ${tally.failed} failed`);
process.exit(tally.failed === 0 ? 0 : 1);
