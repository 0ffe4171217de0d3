// What the page's browser tests share: a static file server on this computer's loopback address,
// and Debian's Chromium (or $CHROMIUM) driven by playwright-core with a fresh empty profile.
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
// names in stall the headers and then nothing. Resolves to { url, close }.
export function serve(folder, { without = [], refuse = {}, stall = [] } = {}) {
  const stalled = new Set();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const relative = name === "/" ? "index.html" : name.replace(/^\/+/, "");
    const file = path.join(folder, relative);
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

// Runs a browser test's cases, each [name, run]: run(...args) resolves to a note or nothing, and
// a case passes unless it throws or, where errors is given (the array a page's "pageerror" fills),
// the page raised an error meanwhile. Prints "ok - NAME (note)" or "not ok - NAME" and the error,
// and counts into tally ({ passed, failed }).
export async function runCases(cases, args, tally, errors = null) {
  for (const [name, run] of cases) {
    try {
      const note = await run(...args);
      if (errors && errors.length > 0) throw new Error(`the page raised: ${errors.join("; ")}`);
      tally.passed += 1;
      console.log(`ok - ${name}${note ? ` (${note})` : ""}`);
    } catch (error) {
      tally.failed += 1;
      if (errors) errors.length = 0;
      console.log(`not ok - ${name}\n  ${String(error.stack ?? error).replaceAll("\n", "\n  ")}`);
    }
  }
}
