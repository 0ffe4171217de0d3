// Links that carry an intro: ?store=URL plays the store at a URL (of the page's server, or of
// another that allows it by CORS, never with the visitor's cookies), #store= the store held in the
// link itself, and Share makes such a link; each plays native's very show with that store, trace
// line for line, with every other parameter. A store that does not load ends with the program's
// own run-time error, as natively; a store too large, a download that stalls or fails, a URL that
// isn't http and a fragment that isn't base64url are each said in one line.
// Usage: node store_links_test.mjs PAGE_FOLDER NATIVE_UVRA DATA_DIR (the folder the web preset
// makes; the native program and the folder with its store).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {
  assertSameTrace, headlessTrace, launchChromium, nativeArgs, traceNatively, serve, waitForExit,
} from "./harness.mjs";

const kStore = "UVRA.EXE";
const kLimit = 200_000; // the most bytes a store may have
const kQueries = ["seed=7&keys=1500:f1,9000", "seed=11&reveal=3&closing=2&speed=386&scanout=beam&keys=25000"];

const pageFolder = path.resolve(process.argv[2] ?? "");
const nativeUvra = process.argv[3] ? path.resolve(process.argv[3]) : null;
const dataFolder = process.argv[4] ? path.resolve(process.argv[4]) : null;
if (!nativeUvra || !fs.existsSync(nativeUvra) || !fs.existsSync(path.join(dataFolder ?? "", kStore))) {
  console.log("store_links_test skipped: no native uvra or store to compare with");
  process.exit(77);
}

// The stores the links name: the shipped one under another name, the same cut short (which the
// program's loader refuses), and one a byte over the limit; each also in a data folder of its
// own as UVRA.EXE for native.
const work = fs.mkdtempSync(path.join(os.tmpdir(), "uvra-store-links-"));
const shipped = fs.readFileSync(path.join(dataFolder, kStore));
const stores = { "mine.exe": shipped, "cut.exe": shipped.subarray(0, 50_000),
                 "big.exe": Buffer.alloc(kLimit + 1, 7) };
const storeFolder = path.join(work, "stores");
fs.mkdirSync(storeFolder);
const nativeFolder = {};
for (const [name, bytes] of Object.entries(stores)) {
  fs.writeFileSync(path.join(storeFolder, name), bytes);
  nativeFolder[name] = path.join(work, name.replace(".exe", ""));
  fs.mkdirSync(nativeFolder[name]);
  fs.writeFileSync(path.join(nativeFolder[name], kStore), bytes);
}
const fragment = (name) => `#store=${stores[name].toString("base64url")}`;

// What native prints, and its exit code, for the store name with options args.
function nativeEnd(name, args = []) {
  const run = spawnSync(nativeUvra, ["--headless", "--data", nativeFolder[name], ...args], { encoding: "utf8" });
  return { text: run.stdout, code: run.status };
}

// The refresh held of address once it holds there: its number and CRC as the trace writes them.
async function heldRefresh(page, address, held) {
  await page.goto("about:blank");
  await page.goto(address);
  await page.waitForFunction((n) => window.uvraPage.show?.refresh?.number === n, held, { timeout: 30_000 });
  const crc = await page.evaluate(() => window.uvraPage.show.refresh.crc);
  return crc.toString(16).padStart(8, "0");
}

// The page's server has no store of its own, so that a page that played its own would fail; it
// serves the stores with their Content-Length. Two servers of another origin serve them as a
// stream, one allowing any page by CORS and one not.
const site = await serve(pageFolder, { without: [kStore], files: stores, stall: ["slow.exe"] });
const withOwn = await serve(pageFolder);
const other = await serve(storeFolder, { cors: true });
const closed = await serve(storeFolder);

// Plays address and resolves to the one line the page said in the picture's place.
async function said(page, address) {
  await page.goto("about:blank");
  await page.goto(address);
  const text = page.locator("#text-mode[data-problem] #exit-text");
  await text.waitFor({ timeout: 30_000 });
  const line = await text.textContent();
  assert.equal(line.split("\n").length, 1, `one line: ${line}`);
  return line;
}

// Clicks Share and resolves to its link, checking the length the page says.
async function shared(page) {
  await page.locator("#share").click();
  const hint = page.locator("#hint", { hasText: /^the link is copied: [\d,]+ characters$/ });
  await hint.waitFor({ timeout: 5_000 });
  const href = await page.locator("#share").getAttribute("data-href");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), href, "the link is copied");
  const length = Number((await hint.textContent()).match(/([\d,]+) characters/)[1].replaceAll(",", ""));
  assert.equal(length, href.length, "the length said is the link's");
  return new URL(href);
}

const cases = [
  ["?store= (this server's, another's by CORS) and #store= play native's show, every parameter", async (page) => {
    for (const query of kQueries) {
      const native = traceNatively(nativeUvra, nativeFolder["mine.exe"], nativeArgs(query));
      assertSameTrace(await headlessTrace(page, site.url, `store=mine.exe&${query}`), native, `?store= ${query}`);
      assertSameTrace(await headlessTrace(page, site.url, `store=${other.url}mine.exe&${query}`), native,
                      `?store= of another server ${query}`);
      assertSameTrace(await headlessTrace(page, site.url, query, fragment("mine.exe")), native,
                      `#store= ${query}`);
    }
  }],
  ["at= and heap= work with either form: the refresh held and the heap's error are native's", async (page) => {
    const held = 400;
    const crcs = new Map(traceNatively(nativeUvra, nativeFolder["mine.exe"], ["--seed", "3"])
      .map((l) => JSON.parse(l)).filter((e) => e.op === "Refresh").map((e) => [e.n, e.crc32]));
    const short = nativeEnd("mine.exe", ["--heap", "50000"]);
    assert.notEqual(short.code, 0, "a heap too small for the pictures");
    for (const [query, hash] of [["store=mine.exe&", ""], ["", fragment("mine.exe")]]) {
      assert.equal(await heldRefresh(page, `${site.url}?${query}seed=3&at=${held}${hash}`, held), crcs.get(held),
                   `refresh ${held} of ${query || "#store="}`);
      await page.goto(`${site.url}?${query}heap=50000${hash}`);
      assert.equal(await waitForExit(page, short.code), short.text);
    }
  }],
  ["a fetched store goes without the visitor's cookies", async (page) => {
    await page.context().addCookies([{ name: "visitor", value: "1", url: site.url }]);
    const from = site.requests.length;
    await page.goto(`${site.url}?store=mine.exe&keys=500`);
    await waitForExit(page, 0);
    const asked = site.requests.slice(from);
    assert.match(asked.find((r) => r.name === "index.html")?.headers.cookie ?? "", /visitor=1/,
                 "the page itself has the cookie");
    const store = asked.find((r) => r.name === "mine.exe");
    assert.ok(store, "the store was asked for");
    assert.equal(store.headers.cookie, undefined, "and the store's request has none");
    await page.context().clearCookies();
  }],
  ["Link to this show carries the store on as it came: the URL, or the fragment", async (page) => {
    const query = "reveal=4&keys=3000:q";
    for (const [address, store] of [[`${site.url}?store=mine.exe&${query}&headless=1`, "?store=mine.exe"],
                                    [`${site.url}?${query}&headless=1${fragment("mine.exe")}`, fragment("mine.exe")]]) {
      await page.goto(address);
      await waitForExit(page, 0);
      const link = new URL(await page.evaluate(() => window.uvraPage.link()));
      if (store.startsWith("?")) assert.equal(link.searchParams.get("store"), "mine.exe");
      else assert.equal(link.hash, store);
      const replayed = await headlessTrace(page, link.origin + link.pathname, link.search.slice(1), link.hash);
      const played = new URLSearchParams(link.search);
      assertSameTrace(replayed, traceNatively(nativeUvra, nativeFolder["mine.exe"], nativeArgs(played)),
                      `the link of ${store.slice(0, 20)}`);
    }
  }],
  ["Share's link holds the store playing, replays the show and says its length", async (page) => {
    // The page's own store, a fetched one and a fragment's: each link's fragment is its bytes.
    for (const [address, name] of [[`${withOwn.url}?closing=3`, "mine.exe"],
                                   [`${site.url}?store=${other.url}cut.exe`, "cut.exe"],
                                   [`${site.url}?keys=2500:q${fragment("mine.exe")}`, "mine.exe"]]) {
      await page.goto(address);
      await page.waitForFunction(() => window.uvraPage.show?.seed, null, { timeout: 30_000 });
      const link = await shared(page);
      assert.equal(link.searchParams.get("store"), null, "no ?store= beside the fragment");
      assert.ok(link.searchParams.get("seed"), "the seed drawn");
      const carried = link.hash.slice("#store=".length);
      assert.ok(Buffer.from(carried, "base64url").equals(stores[name]), `the fragment is ${name}, base64url`);
      assert.match(carried, /^[\w-]+$/, "base64url with no padding");
    }
    // Shared at its end, a show's link replays it: the seed drawn, the keys pressed, the kinds.
    await page.goto(`${site.url}?store=mine.exe&reveal=9&closing=5&speed=386&trace=1`);
    await page.waitForFunction(() => window.uvraPage.show?.refresh?.number >= 300, null, { timeout: 30_000 });
    await page.keyboard.press("KeyQ");
    await waitForExit(page, 0);
    const played = await page.evaluate(() => [...window.uvraTrace]);
    const link = await shared(page);
    for (const name of ["seed", "reveal", "closing", "speed", "keys"]) {
      assert.ok(link.searchParams.has(name), `the link has ${name}`);
    }
    const replayed = await headlessTrace(page, link.origin + link.pathname, link.search.slice(1), link.hash);
    assertSameTrace(replayed, played, "Share's link against the show played");
    assertSameTrace(replayed, traceNatively(nativeUvra, nativeFolder["mine.exe"], nativeArgs(link.search)),
                    "Share's link against native");
    // Where the clipboard can't be written, a prompt holds the link and says its length.
    await page.evaluate(() => { navigator.clipboard.writeText = () => Promise.reject(new Error("no clipboard")); });
    const [prompt] = await Promise.all([
      page.waitForEvent("dialog").then(async (dialog) => {
        const shown = { message: dialog.message(), value: dialog.defaultValue() };
        await dialog.dismiss();
        return shown;
      }),
      page.locator("#share").click(),
    ]);
    assert.equal(prompt.value, link.href);
    assert.ok(prompt.message.includes(`(${link.href.length.toLocaleString("en-US")} characters)`), prompt.message);
    return `a link with the shipped store: ${link.href.length.toLocaleString("en-US")} characters`;
  }],
  ["a store that does not load ends with the program's own run-time error, native's words", async (page) => {
    const native = nativeEnd("cut.exe");
    assert.notEqual(native.code, 0);
    assert.match(native.text, /^Runtime error \d+ at [0-9A-F]{4}:[0-9A-F]{4}\.\n$/);
    for (const address of [`${site.url}?store=cut.exe`, `${site.url}?seed=1${fragment("cut.exe")}`]) {
      await page.goto("about:blank");
      await page.goto(address);
      assert.equal(await waitForExit(page, native.code), native.text, address.slice(0, 60));
    }
    // A link that differs only by its fragment's store plays that store, though the browser
    // loads no new page for it.
    await page.goto("about:blank");
    await page.goto(`${site.url}?seed=2${fragment("mine.exe")}`);
    await page.waitForFunction(() => window.uvraPage.show?.refresh?.number >= 10, null, { timeout: 30_000 });
    assert.equal(await page.evaluate(() => window.uvraPage.show.ended), false);
    await page.evaluate((hash) => { location.hash = hash; }, fragment("cut.exe"));
    assert.equal(await waitForExit(page, native.code), native.text, "a new fragment");
  }],
  ["a bad store or link is said in one line, before anything plays", async (page) => {
    const over = "the store is 200,001 bytes, more than the 200,000 bytes a store may have";
    for (const [address, line] of [
      [`?store=big.exe`, over], // refused by its Content-Length
      [`?store=${other.url}big.exe`, "the store is more than the 200,000 bytes a store may have"], // while it comes
      [`?seed=1${fragment("big.exe")}`, over],
      ["?store=none.exe", "the store could not be fetched: HTTP 404"],
      [`?store=${other.url}none.exe`, "the store could not be fetched: HTTP 404"],
      [`?store=${closed.url}mine.exe`, "the store could not be fetched: Failed to fetch (a store on another server"
       + " needs that server to allow this page by CORS: Access-Control-Allow-Origin)"],
      ["?store=ftp://127.0.0.1/mine.exe", "store wants an http: or https: URL, not 'ftp://127.0.0.1/mine.exe'"],
      ["?store=data:,MZ", "store wants an http: or https: URL, not 'data:,MZ'"],
      ["?store=file:///dev/null", "store wants an http: or https: URL, not 'file:///dev/null'"],
      ["?store=javascript:void(0)", "store wants an http: or https: URL, not 'javascript:void(0)'"],
      ["?store=", "store wants an http: or https: URL, not ''"],
      ["?store=mine.exe#store=TVo", "the store is given twice: by ?store= and by #store="],
      ["?seed=1#store=TV%3D", "the store in the link (#store=) is not base64url: A-Z a-z 0-9 - _, no padding"],
      ["?seed=1#store=TVo=", "the store in the link (#store=) is not base64url: A-Z a-z 0-9 - _, no padding"],
      ["?seed=1#store=TVoAA", "the store in the link (#store=) is not base64url: A-Z a-z 0-9 - _, no padding"],
      ["?store=slow.exe", "the store could not be fetched: nothing came for 10 seconds"],
    ]) {
      assert.equal(await said(page, `${site.url}${address}`), line, address.slice(0, 60));
    }
  }],
];

const browser = await launchChromium();
await browser.context.grantPermissions(["clipboard-read", "clipboard-write"]);
const page = browser.context.pages()[0] ?? (await browser.context.newPage());
const errors = [];
page.on("pageerror", (error) => errors.push(error.message));

let failed = 0;
try {
  for (const [name, run] of cases) {
    try {
      const note = await run(page);
      assert.deepEqual(errors, [], "the page raised no error");
      console.log(`ok - ${name}${note ? ` (${note})` : ""}`);
    } catch (error) {
      failed += 1;
      errors.length = 0;
      console.log(`not ok - ${name}\n  ${String(error.stack ?? error).replaceAll("\n", "\n  ")}`);
    }
  }
} finally {
  await browser.close();
  for (const server of [site, withOwn, other, closed]) await server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${cases.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
