// The show's page in a real browser: the title appears, the pan runs, a key ends the show with
// exit code 0, Ctrl+Break and the page's Stop with 255, and a missing store with the run time's
// error report; its link replays the show, its trace equals the native program's line by line,
// a tap plays the closing, a failed download is said, the timeline reaches a refresh exactly, the
// gallery plays each kind, and the player and the maker each stay within their size.
// Usage: node page_test.mjs PAGE_FOLDER [NATIVE_UVRA DATA_DIR] (the folder the web preset makes;
// the native program and the folder with its store, for the comparisons with it).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { assertSameTrace, convertTool, firstPage, headlessTrace, launchChromium, nativeArgs,
         overlap, runCases, runOnPage, serve, traceNatively, waitForExit,
         waitForRefreshes } from "./harness.mjs";

const kStore = "UVRA.EXE";
const kPanRefreshes = 30; // refreshes between the two looks at the pan
const kTitlePixels = 100; // bright pixels that show the title has come
const kPicturePixels = 20_000; // pixels not black that show a picture is on the display
const kHiddenLookMs = 500; // how long a hidden page is watched for refreshes that must not come

// Each page's files and the most they may come to, gzipped: the player (index.html and what it
// loads before Play, the store included, posters aside) and the maker (make.html and all it
// loads: its worker, the packer, the packer's module and the palette's quantiser).
const kBudgets = [
  ["the player", 120 * 1024, ["index.html", "page.css", "page.js", "uvra.js", "uvra.wasm", kStore, "favicon.png"]],
  ["the maker", 400 * 1024, ["make.html", "make.css", "make.js", "make-worker.js", "packer.js", "uvra-pack.js",
                             "uvra-pack.wasm", "image-q.js"]],
];
const kSeeds = [1, 2, 3];
const kKeyScript = "1500:f1,9000";

const pageFolder = path.resolve(process.argv[2] ?? "");
const nativeUvra = process.argv[3] ? path.resolve(process.argv[3]) : null;
const dataFolder = process.argv[4] ? path.resolve(process.argv[4]) : null;
const hasStore = fs.existsSync(path.join(pageFolder, kStore));
const hasNative = Boolean(nativeUvra && fs.existsSync(nativeUvra) && dataFolder &&
                          fs.existsSync(path.join(dataFolder, kStore)));

// The native program's trace lines for its options (an array of --option value pairs).
const nativeTrace = (args) => traceNatively(nativeUvra, dataFolder, args);

// Plays address on page up to refresh held, and resolves to what the canvas shows then: its
// size, its RGBA bytes, the renderer of its WebGL2 (null for the 2D canvas), the look it drew and
// the refresh's moment.
async function heldPicture(page, address, held) {
  await page.goto("about:blank");
  await page.goto(address);
  await page.waitForFunction((n) => window.uvraPage.show?.refresh?.number === n &&
                                     window.uvraPage.show.drawn > 0, held, { timeout: 30_000 });
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const picture = window.uvraPage.picture();
    return { width: picture.width, height: picture.height,
             renderer: canvas.dataset.renderer ?? null, look: canvas.dataset.look ?? null,
             timeUs: window.uvraPage.show.refresh.timeUs, data: Array.from(picture.data) };
  });
}

// Waits until at least `least` of the canvas's pixels are bright (the white title, kind
// "bright") or not black (kind "lit").
async function waitForLight(page, kind, least) {
  await page.waitForFunction(([k, n]) => {
    const data = window.uvraPage.picture().data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
      const sum = data[i] + data[i + 1] + data[i + 2];
      if (k === "bright" ? sum > 3 * 160 : sum > 0) count += 1;
    }
    return count >= n;
  }, [kind, least], { timeout: 60_000 });
}

// Makes the page look hidden (or shown again) to its scripts, as a tab in the background does;
// headless Chromium has no background tabs of its own.
async function seemHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

const cases = [
  ["the title appears, the pan runs, hidden it sleeps, F is the page's, a key ends it with 0", async (page, url) => {
    await page.goto(url);
    await waitForLight(page, "bright", kTitlePixels);
    if (hasStore) {
      // The pictures come once the title has faded out; then two looks some refreshes apart.
      await waitForLight(page, "lit", kPicturePixels);
      const first = await page.locator("#screen").screenshot();
      await waitForRefreshes(page, kPanRefreshes);
      const second = await page.locator("#screen").screenshot();
      assert.notDeepEqual(first, second, "the pan moves the picture");
      await waitForLight(page, "lit", kPicturePixels);
    } else {
      // This build has no picture store: the pan runs over black, and the refreshes go on.
      await waitForRefreshes(page, kPanRefreshes);
    }
    // Hidden, the show sleeps: after the refresh under way, none comes until it is shown again.
    await seemHidden(page, true);
    await page.waitForFunction(() => window.uvraPage.show.wake !== null);
    const asleep = await page.evaluate(() => window.uvraPage.show.refreshes);
    await page.waitForTimeout(kHiddenLookMs);
    assert.equal(await page.evaluate(() => window.uvraPage.show.refreshes), asleep);
    await seemHidden(page, false);
    await waitForRefreshes(page, 10);
    // F toggles fullscreen and never reaches the show, which any key would end.
    await page.keyboard.press("f");
    await waitForRefreshes(page, 10);
    assert.equal(await page.evaluate(() => window.uvraPage.show.ended), false);
    await page.keyboard.press("Space");
    assert.match(await waitForExit(page, 0), /^The show ended\.$/);
  }],
  ["the page's Stop ends the show with 255; played again, Ctrl+Break does too", async (page, url) => {
    await page.goto(url);
    await waitForRefreshes(page, 20);
    await page.locator("#stop").click();
    assert.equal(await waitForExit(page, 255), "Stopped.");
    await page.locator("#again").click();
    await waitForRefreshes(page, 20);
    await page.keyboard.press("Control+Pause");
    assert.match(await waitForExit(page, 255), /\^C/);
  }],
  ["a missing store stops the show with the run time's error 002", async (page, url, withoutStore) => {
    if (!hasStore) return "skipped: this build has no picture store yet";
    await page.goto(withoutStore);
    const text = await waitForExit(page, 2);
    assert.match(text, /^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.\n$/);
  }],
  ["three seeds with a key script give native's trace line by line", async (page, url) => {
    if (!hasNative || !hasStore) return "skipped: no native uvra or store to compare with";
    for (const seed of kSeeds) {
      const query = `seed=${seed}&keys=${kKeyScript}`;
      assertSameTrace(await headlessTrace(page, url, query), nativeTrace(nativeArgs(query)),
                      `seed ${seed}`);
    }
  }],
  ["the link replays what was seen: the seed drawn, a key pressed, every parameter", async (page, url) => {
    if (!hasNative || !hasStore) return "skipped: no native uvra or store to compare with";
    const given = "reveal=3&closing=4&speed=386&scanout=refresh";
    await page.goto(`${url}?${given}&trace=1`);
    await page.waitForFunction(() => window.uvraPage.show?.refresh?.number >= 200, null,
                               { timeout: 30_000 });
    await page.keyboard.press("KeyQ");
    await waitForExit(page, 0);
    const played = await page.evaluate(() => [...window.uvraTrace]);
    const link = new URL(await page.evaluate(() => window.uvraPage.link()));
    for (const name of ["reveal", "closing", "speed", "scanout", "seed", "keys"]) {
      assert.ok(link.searchParams.has(name), `the link has ${name}: ${link}`);
    }
    assert.match(link.searchParams.get("keys"), /^\d+:q$/);
    const query = link.search.slice(1);
    assertSameTrace(await headlessTrace(page, url, query), played, "the link's replay");
    assertSameTrace(played, nativeTrace(nativeArgs(query)), "native");
  }],
  ["bad parameters are said in one line, never a silent default", async (page, url) => {
    for (const [query, said] of [["seed=x", /^seed wants a whole number/],
                                 ["reveal=300", /^reveal wants a whole number from 1 to 11 in decimal digits, not '300'$/],
                                 ["reveal=0", /^reveal wants a whole number from 1 to 11/],
                                 ["keys=12:f13", /^keys wants one of the keys' names, not 'f13'/],
                                 ["scanout=tv", /^scanout takes refresh or beam, not 'tv'$/],
                                 ["heap=622593", /^heap wants a whole number from 0 to 622592/],
                                 ["sed=1", /^no parameter is called 'sed'/]]) {
      await page.goto(`${url}?${query}`);
      await page.locator("#text-mode[data-problem]").waitFor({ timeout: 10_000 });
      const text = await page.locator("#exit-text").textContent();
      assert.match(text, said);
      assert.equal(text.split("\n").length, 1, "one line");
    }
  }],
  ["WebGL2 and the 2D canvas draw the same sharp picture, native's, to the byte", async (page, url) => {
    if (!hasStore) return "skipped: this build has no picture store yet";
    const held = 400;
    const canvas = await heldPicture(page, `${url}?seed=1&at=${held}`, held);
    const webgl = await heldPicture(page, `${url}?seed=1&at=${held}#webgl`, held);
    assert.equal(canvas.renderer, null, "with no look asked, a WebGL2 on the processor is left alone");
    assert.ok(webgl.renderer, "#webgl draws with WebGL2");
    assert.deepEqual([canvas.width, canvas.height, webgl.width, webgl.height], [320, 200, 320, 200]);
    assert.ok(canvas.data.length === webgl.data.length && canvas.data.every((v, i) => v === webgl.data[i]),
              "WebGL2 draws the 2D canvas's pixels");
    if (!hasNative || !convertTool) return "not against native: no native uvra or ImageMagick";
    const file = path.join(os.tmpdir(), `uvra-page-${process.pid}.png`);
    execFileSync(nativeUvra, ["--headless", "--data", dataFolder, "--seed", "1", "--capture-size",
                              "320x200", "--screenshot", `${Math.floor(canvas.timeUs / 1000) + 1}:${file}`]);
    const native = execFileSync(convertTool, [file, "-depth", "8", "rgba:-"]);
    fs.rmSync(file);
    assert.ok(native.length === canvas.data.length && canvas.data.every((v, i) => v === native[i]),
              "the page draws native's screenshot of the refresh");
  }],
  ["look=crt draws the CRT look: its scanlines at the box's size", async (page, url) => {
    if (!hasStore) return "skipped: this build has no picture store yet";
    const held = 400;
    const crt = await heldPicture(page, `${url}?seed=1&at=${held}&look=crt`, held);
    assert.ok(crt.renderer, "look=crt draws with WebGL2");
    assert.deepEqual([crt.width, crt.height, crt.look], [960, 720, "crt-2x"]);
    // The rows' light, over the picture's middle: strongest at 200 cycles a picture height, a
    // beam for each of the 200 rows, against every other frequency from 20 to 340.
    const rows = [];
    for (let y = 0; y < crt.height; y += 1) {
      let sum = 0;
      for (let x = 240; x < 720; x += 1) {
        const at = 4 * (y * crt.width + x);
        sum += crt.data[at] + crt.data[at + 1] + crt.data[at + 2];
      }
      rows.push(sum);
    }
    const power = (k) => {
      let re = 0;
      let im = 0;
      rows.forEach((v, y) => {
        re += v * Math.cos((2 * Math.PI * k * y) / rows.length);
        im += v * Math.sin((2 * Math.PI * k * y) / rows.length);
      });
      return re * re + im * im;
    };
    const strongest = [...Array(321).keys()].map((k) => k + 20).reduce((a, b) => (power(b) > power(a) ? b : a));
    assert.equal(strongest, 200, "the beams' frequency");
  }],
  ["the timeline reaches a refresh exactly, steps by one, and seeks a 30-second show fast", async (page, url) => {
    if (!hasNative || !hasStore) return "skipped: no native uvra or store to compare with";
    const query = "seed=5&keys=30000";
    const crcs = new Map(nativeTrace(nativeArgs(query)).filter((l) => l.includes('"op":"Refresh"'))
      .map((l) => JSON.parse(l)).map((e) => [e.n, e.crc32]));
    await page.goto(`${url}?${query}&headless=1`);
    await page.waitForFunction(() => window.uvraPage.show?.ended, null, { timeout: 30_000 });
    const times = [];
    for (const target of [2140, 1200, 2140, 600, 2000]) {
      await page.evaluate((n) => window.uvraPage.seekTo(n), target);
      const shown = await page.evaluate(() => ({ ...window.uvraPage.show.refresh,
                                                 ms: window.uvraPage.show.seekMs }));
      assert.equal(shown.number, target);
      assert.equal(shown.crc.toString(16).padStart(8, "0"), crcs.get(target), `refresh ${target}`);
      times.push(shown.ms);
    }
    await page.keyboard.press("Period");
    await page.waitForFunction(() => window.uvraPage.show.refresh.number === 2001);
    await page.keyboard.press("Comma");
    await page.waitForFunction(() => window.uvraPage.show.refresh?.number === 2000);
    assert.equal((await page.evaluate(() => window.uvraPage.show.refresh.crc)).toString(16)
      .padStart(8, "0"), crcs.get(2000));
    assert.equal(await page.evaluate(() => window.uvraPage.show.paused), true, ", . hold the show");
    times.sort((a, b) => a - b);
    return `seek to a moment of a 30 s show: median ${times[2].toFixed(0)} ms, slowest ${times[4].toFixed(0)} ms`;
  }],
  ["in the beam scanout a refresh drawn while the palette fades carries native's CRC", async (page, url) => {
    if (!hasNative || !hasStore) return "skipped: no native uvra or store to compare with";
    const query = "seed=5&keys=30000&scanout=beam";
    const events = nativeTrace(nativeArgs(query)).map((l) => JSON.parse(l));
    const refreshes = events.filter((e) => e.op === "Refresh");
    // A refresh is told when it has been drawn: the first told after a palette write drew it.
    const drawnDuring = (t) => refreshes.find((r) => r.t > t);
    const targets = events.filter((e) => e.op === "SetPalette").filter((_, i) => i % 20 === 5)
      .map((e) => drawnDuring(e.t)).filter(Boolean).reverse(); // the latest first: the timeline
    // reaches as far as the refreshes seen
    assert.ok(targets.length >= 3, "the fade's refreshes");
    await page.goto(`${url}?${query}&headless=1`);
    await page.waitForFunction(() => window.uvraPage.show?.ended, null, { timeout: 30_000 });
    for (const target of targets) {
      await page.evaluate((n) => window.uvraPage.seekTo(n), target.n);
      const shown = await page.evaluate(() => window.uvraPage.show.refresh);
      assert.equal(shown.number, target.n);
      assert.equal(shown.crc.toString(16).padStart(8, "0"), target.crc32, `refresh ${target.n}`);
    }
  }],
  ["the gallery plays each reveal and closing from its first refresh", async (page, url) => {
    if (!hasStore) return "skipped: this build has no picture store yet";
    await page.goto(`${url}gallery.html`);
    const buttons = page.locator("#gallery button");
    assert.equal(await buttons.count(), 16);
    for (let i = 0; i < 16; i += 1) {
      const button = buttons.nth(i);
      const kind = Number(await button.getAttribute("data-number"));
      await button.click();
      await page.waitForFunction((k) => {
        const s = window.uvraPage.show;
        return s?.kind === k && s.refresh && s.refresh.number >= s.from + 5;
      }, kind, { timeout: 20_000 });
      const href = await page.locator("#gallery a").nth(i).getAttribute("href");
      assert.match(href, new RegExp(`^index\\.html\\?${await button.getAttribute("data-kind")}=${kind}$`));
    }
  }],
  ["at 700 x 500 no control lies over the picture", async (page, url) => {
    await page.setViewportSize({ width: 700, height: 500 });
    await page.goto(url);
    await waitForRefreshes(page, 5);
    await page.mouse.move(350, 495); // the timeline shows itself
    const picture = await page.locator("#picture").boundingBox();
    for (const control of ["#stop", "#pause", "#fullscreen", "#link", "#embed", "#seek"]) {
      const box = await page.locator(control).boundingBox();
      assert.ok(box && !overlap(box, picture), `${control} is clear of the picture`);
    }
    assert.equal((await page.request.get(`${url}favicon.png`)).status(), 200, "a favicon");
    await page.setViewportSize({ width: 1024, height: 768 });
  }],
  ["the player and the maker each stay within their size budget, and each loads only its own", async (page, url) => {
    // What a page loads (its worker's too) until ready() resolves.
    const loads = async (address, ready) => {
      const loaded = new Set();
      const note = (request) => loaded.add(new URL(request.url()).pathname.replace(/^\/$/, "/index.html").slice(1));
      page.on("request", note);
      await page.goto(address);
      await ready();
      page.off("request", note);
      return [...loaded];
    };
    const [player, maker] = kBudgets.map(([, , names]) => names);
    const played = await loads(url, () => waitForRefreshes(page, 5));
    const made = await loads(`${url}make.html`, () => page.waitForFunction(() => document.body.dataset.packer === "loaded"));
    // Pictures (the posters, the favicon) are left out of the budgets.
    for (const [what, loaded, names] of [["the player", played, player], ["the maker", made, maker]]) {
      assert.deepEqual(loaded.filter((name) => !names.includes(name) && !name.endsWith(".png")), [],
                       `what ${what} loads is in its budget`);
    }
    assert.deepEqual(played.filter((name) => maker.includes(name)), [], "the player loads none of the maker");
    const figures = [];
    for (const [what, budget, names] of kBudgets) {
      let total = 0;
      for (const name of names.filter((n) => n !== kStore || hasStore)) {
        const file = path.join(pageFolder, name);
        assert.ok(fs.existsSync(file), `${what}: ${name} is in the page folder`);
        total += zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
      }
      assert.ok(total <= budget, `${what}: ${total} bytes gzipped, over ${budget}`);
      figures.push(`${what} ${(total / 1024).toFixed(1)} KB of ${budget / 1024} KB gzipped`);
    }
    return figures.join(", ");
  }],
];

// Cases that need servers or a browser of their own: a download that fails, a touch screen.
const ownCases = [
  ["a stalled download is said after 10 s, Stop cancels one, an HTTP error is named", async (browser) => {
    const stalled = await serve(pageFolder, { stall: [kStore] });
    const refused = await serve(pageFolder, { refuse: { [kStore]: 403 } });
    const page = await browser.context.newPage();
    try {
      await page.goto(stalled.url);
      await page.locator("#hint", { hasText: "loading the pictures: 0 of 100807 bytes" }).waitFor();
      const said = page.locator("#text-mode[data-problem] #exit-text");
      await said.waitFor({ timeout: 20_000 });
      assert.match(await said.textContent(), /^the store could not be fetched: nothing came for 10 seconds$/);
      await page.goto(stalled.url);
      await page.locator("#hint", { hasText: "loading the pictures" }).waitFor();
      await page.locator("#stop").click();
      await page.locator("#text-mode").waitFor({ state: "visible", timeout: 5_000 });
      assert.equal(await page.locator("#exit-text").textContent(), "Stopped.");
      await page.goto(refused.url);
      await said.waitFor({ timeout: 10_000 });
      assert.equal(await said.textContent(), "the store could not be fetched: HTTP 403");
    } finally {
      await page.close();
      await stalled.close();
      await refused.close();
    }
  }],
  ["on a touch screen a tap focuses, the next is a key, and the closing plays", async (_browser, url) => {
    const touch = await launchChromium({ hasTouch: true, isMobile: true, viewport: { width: 390, height: 844 } });
    try {
      const page = touch.context.pages()[0] ?? (await touch.context.newPage());
      await page.goto(`${url}?seed=4&closing=3`);
      await waitForRefreshes(page, 40);
      await page.locator("#screen").tap();
      await page.locator("#screen").tap();
      assert.equal(await waitForExit(page, 0), "The show ended.");
      const ops = await page.evaluate(() => window.uvraPage.show && [...document.querySelectorAll(".phase")].map((p) => p.title));
      assert.ok(ops.some((t) => t.startsWith("closing")), `the closing played: ${ops}`);
      for (const control of ["#stop", "#fullscreen", "#link"]) {
        const box = await page.locator(control).boundingBox();
        assert.ok(!box || !overlap(box, await page.locator("#picture").boundingBox()), control);
      }
    } finally {
      await touch.close();
    }
  }],
];

const full = await serve(pageFolder);
const missing = await serve(pageFolder, { without: [kStore] });
const browser = await launchChromium();
const page = await firstPage(browser);

const tally = { passed: 0, failed: 0 };
try {
  await runOnPage(cases, page, [full.url, missing.url], tally);
  await runCases(ownCases, (run) => run(browser, full.url), tally);
} finally {
  await browser.close();
  await full.close();
  await missing.close();
}
console.log(`${tally.passed} passed, ${tally.failed} failed`);
process.exit(tally.failed === 0 ? 0 : 1);
