// What the page's browser tests share: a static file server on this computer's loopback address,
// Debian's Chromium (or $CHROMIUM) driven by playwright-core with a fresh empty profile, and the
// native program's trace to hold the page's against.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
};

// Serves the files of folder on 127.0.0.1 at a free port, answering 404 for the names in
// without as if they weren't there, the status given in refuse for the names there, and for the
// names in stall the headers and then nothing; the bytes in files (by name) are served too, with
// their Content-Length, and with cors every answer lets a page of any origin read it. Resolves to
// { url, close, requests }, requests each asked for as { name, headers }.
export function serve(folder, { without = [], refuse = {}, stall = [], files = {}, cors = false } = {}) {
  const stalled = new Set();
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const relative = name === "/" ? "index.html" : name.replace(/^\/+/, "");
    requests.push({ name: relative, headers: request.headers });
    const file = path.join(folder, relative);
    if (cors) response.setHeader("Access-Control-Allow-Origin", "*");
    if (Object.hasOwn(files, relative)) {
      response.writeHead(200, { "Content-Type": "application/octet-stream",
                                "Content-Length": String(files[relative].length) });
      response.end(files[relative]);
      return;
    }
    if (refuse[relative]) {
      response.writeHead(refuse[relative], { "Content-Type": "text/plain" });
      response.end("refused\n");
      return;
    }
    if (stall.includes(relative)) {
      response.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": "100807" });
      response.flushHeaders();
      stalled.add(response);
      return;
    }
    const inside = file.startsWith(path.resolve(folder) + path.sep);
    if (!inside || without.includes(relative) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404, { "Content-Type": "text/plain" });
      response.end("not found\n");
      return;
    }
    const type = kTypes[path.extname(file)] ?? "application/octet-stream";
    response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}/`,
        requests,
        close: () => {
          for (const response of stalled) response.destroy();
          return new Promise((done) => server.close(done));
        },
      });
    });
  });
}

// Chromium: $CHROMIUM, or chromium (or chromium-browser) on the PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(folder, name);
      if (folder && fs.existsSync(file)) return file;
    }
  }
  throw new Error("Chromium is missing: install Debian's chromium package, or set CHROMIUM");
}

// Starts headless Chromium with a new empty profile; its network stays on this computer. Resolves
// to { context, profile, close }. The sandbox is left on except for root, where Chromium can't start
// with it.
export async function launchChromium(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "uvra-page-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
    viewport: { width: 1024, height: 768 },
    ...options,
  });
  return {
    context,
    profile,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Waits until the show now playing on page has handed over count more refreshes.
export async function waitForRefreshes(page, count, timeout = 30_000) {
  const from = await page.evaluate(() => window.uvraPage.show?.refreshes ?? 0);
  await page.waitForFunction((until) => (window.uvraPage.show?.refreshes ?? 0) >= until,
                             from + count, { timeout });
}

// The native program's trace lines when it plays the store in folder data with its options (an
// array of --option value pairs); a run that does not end with exit code 0 throws.
export function traceNatively(uvra, data, args) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "uvra-trace-")), "trace.jsonl");
  try {
    execFileSync(uvra, ["--headless", "--data", data, "--trace", file, ...args]);
    return fs.readFileSync(file, "utf8").split("\n").filter((l) => l !== "");
  } finally {
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
  }
}

// The same options as the page's query says them (keys "1500:f1,9000" as --key entries).
export function nativeArgs(query) {
  const args = [];
  for (const [name, value] of new URLSearchParams(query)) {
    if (name === "keys") for (const key of value.split(",")) args.push("--key", key);
    else if (["seed", "reveal", "closing", "speed", "scanout"].includes(name)) args.push(`--${name}`, value);
  }
  return args;
}

// Lines that would name the computer they ran on; the trace has none so far, and lines of that
// kind are left out of the comparison.
const namesTheHost = (line) => /"op":"Host/.test(line);

// Asserts that two traces are equal line by line, naming the first line that differs.
export function assertSameTrace(browser, native, what) {
  const a = browser.filter((l) => !namesTheHost(l));
  const b = native.filter((l) => !namesTheHost(l));
  assert.ok(a.length > 100 && b.length > 100, `${what}: a whole show's trace on both sides`);
  const first = a.findIndex((line, i) => line !== b[i]);
  assert.equal(first === -1 && a.length === b.length, true,
               `${what}: line ${first + 1} differs: ${a[first]} / ${b[first]} (${a.length} / ${b.length} lines)`);
}

// Plays query headless on page (the page at url, with fragment after the query if given) and
// resolves to its trace once it ended.
export async function headlessTrace(page, url, query, fragment = "") {
  await page.goto(`${url}?${query}&trace=1&headless=1${fragment}`);
  await page.waitForFunction(() => window.uvraPage.show?.ended, null, { timeout: 30_000 });
  return page.evaluate(() => [...window.uvraTrace]);
}

// Waits for the end screen with exit code; resolves to what it says.
export async function waitForExit(page, code) {
  const textMode = page.locator("#text-mode");
  await textMode.waitFor({ state: "visible", timeout: 30_000 });
  assert.equal(await textMode.getAttribute("data-exit-code"), String(code));
  assert.equal(await page.locator("#screen").isVisible(), false, "the text mode takes its place");
  assert.equal(await page.locator("#exit-code").textContent(), `exit code ${code}`);
  return page.locator("#exit-text").textContent();
}

// Runs each [name, run] of cases through call(run), which resolves to a note or nothing, and
// prints "ok - NAME (NOTE)" or "not ok - NAME" with what failed; counts them into tally.
export async function runCases(cases, call, tally = { passed: 0, failed: 0 }) {
  for (const [name, run] of cases) {
    try {
      const note = await call(run);
      tally.passed += 1;
      console.log(`ok - ${name}${note ? ` (${note})` : ""}`);
    } catch (error) {
      tally.failed += 1;
      console.log(`not ok - ${name}\n  ${String(error.stack ?? error).replaceAll("\n", "\n  ")}`);
    }
  }
  return tally;
}

// The browser's first page, on which a test's cases run.
export async function firstPage(browser) {
  return browser.context.pages()[0] ?? (await browser.context.newPage());
}

// Runs each [name, run] of cases as runCases does, as run(page, ...args), and fails a case during
// which the page raised an error; counts them into tally.
export async function runOnPage(cases, page, args, tally = { passed: 0, failed: 0 }) {
  const errors = [];
  const note = (error) => errors.push(error.message);
  page.on("pageerror", note);
  try {
    return await runCases(cases, async (run) => {
      errors.length = 0;
      const result = await run(page, ...args);
      assert.deepEqual(errors, [], "the page raised no error");
      return result;
    }, tally);
  } finally {
    page.off("pageerror", note);
  }
}

// ImageMagick's convert, which makes and reads the tests' pictures, where it is installed.
export const convertTool =
  ["/usr/bin/convert", "/usr/local/bin/convert"].find((f) => fs.existsSync(f)) ?? null;

// Whether two rectangles of a page overlap by more than slack pixels each way (a rounding's worth
// where boxes only touch).
export const overlap = (a, b, slack = 0) =>
  a.x + slack < b.x + b.width && b.x + slack < a.x + a.width &&
  a.y + slack < b.y + b.height && b.y + slack < a.y + a.height;
