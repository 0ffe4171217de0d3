// The show's page in a real browser: the title appears, the pan runs, a key ends the show with
// exit code 0, Ctrl+Break and the page's Stop with 255, and a missing store with the run time's
// error report. Usage: node page_test.mjs PAGE_FOLDER (the folder the web preset makes).
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { launchChromium, serve, waitForRefreshes } from "./harness.mjs";

const kStore = "UVRA.EXE";
const kPanRefreshes = 30; // refreshes between the two looks at the pan
const kTitlePixels = 100; // bright pixels that show the title has come
const kPicturePixels = 20_000; // pixels not black that show a picture is on the display
const kHiddenLookMs = 500; // how long a hidden page is watched for refreshes that must not come

const pageFolder = path.resolve(process.argv[2] ?? "");
const hasStore = fs.existsSync(path.join(pageFolder, kStore));

// Waits until at least `least` of the canvas's pixels are bright (the white title, kind
// "bright") or not black (kind "lit").
async function waitForLight(page, kind, least) {
  await page.waitForFunction(([k, n]) => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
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

async function waitForExit(page, code) {
  const textMode = page.locator("#text-mode");
  await textMode.waitFor({ state: "visible", timeout: 30_000 });
  assert.equal(await textMode.getAttribute("data-exit-code"), String(code));
  assert.equal(await page.locator("#screen").isVisible(), false, "the text mode takes its place");
  const text = await page.locator("#exit-text").textContent();
  assert.match(text, new RegExp(`exit code ${code}\\.`));
  return text;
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
    await waitForExit(page, 0);
  }],
  ["the page's Stop ends the show with 255; played again, Ctrl+Break does too", async (page, url) => {
    await page.goto(url);
    await waitForRefreshes(page, 20);
    await page.locator("#stop").click();
    assert.doesNotMatch(await waitForExit(page, 255), /\^C/);
    await page.locator("#again").click();
    await waitForRefreshes(page, 20);
    await page.keyboard.press("Control+Pause");
    assert.match(await waitForExit(page, 255), /\^C/);
  }],
  ["a missing store stops the show with the run time's error 002", async (page, url, withoutStore) => {
    if (!hasStore) return "skipped: this build has no picture store yet";
    await page.goto(withoutStore);
    const text = await waitForExit(page, 2);
    assert.match(text, /Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\./);
  }],
];

const full = await serve(pageFolder);
const missing = await serve(pageFolder, { without: [kStore] });
const browser = await launchChromium();
const page = browser.context.pages()[0] ?? (await browser.context.newPage());
const errors = [];
page.on("pageerror", (error) => errors.push(error.message));

let passed = 0;
let failed = 0;
try {
  for (const [name, run] of cases) {
    try {
      const note = await run(page, full.url, missing.url);
      assert.deepEqual(errors, [], "the page raised no error");
      passed += 1;
      console.log(`ok - ${name}${note ? ` (${note})` : ""}`);
    } catch (error) {
      failed += 1;
      errors.length = 0;
      console.log(`not ok - ${name}\n  ${String(error.stack ?? error).replaceAll("\n", "\n  ")}`);
    }
  }
} finally {
  await browser.close();
  await full.close();
  await missing.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
