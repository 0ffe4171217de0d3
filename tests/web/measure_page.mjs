// Measures the show's page: the size of what a browser loads (the page, the build and the store,
// as served and gzipped), and the CPU that headless Chromium spends while the show pans.
// Usage: node measure_page.mjs PAGE_FOLDER [SECONDS] [ADDRESS], ADDRESS what follows the folder in
// the page's address (default index.html; index.html#webgl draws with WebGL2 even where it draws
// on the processor). PAGE_FOLDER floor measures the least any page costs that shows a picture
// changing at the display's rate in the same box (floor/index.html; #worker, #scaled). Prints
// the figures; checks nothing.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { launchChromium, serve, waitForRefreshes } from "./harness.mjs";

const kTicksPerSecond = 100; // the kernel's clock ticks in /proc/PID/stat (USER_HZ)
const kRefreshHz = 25_175_000 / (800 * 449); // the emulated display's refresh rate, 70.086 Hz

const pageFolder = process.argv[2] === "floor" ? fileURLToPath(new URL("floor", import.meta.url))
                                               : path.resolve(process.argv[2] ?? "");
const seconds = Number(process.argv[3] ?? 20);
const address = process.argv[4] ?? "index.html";

let total = 0;
let totalGzipped = 0;
for (const name of fs.readdirSync(pageFolder).sort()) {
  if (!fs.statSync(path.join(pageFolder, name)).isFile()) continue; // the posters: not the show's
  const bytes = fs.readFileSync(path.join(pageFolder, name));
  const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  totalGzipped += gzipped;
  console.log(`${name.padEnd(12)} ${String(bytes.length).padStart(9)} bytes, ${gzipped} gzipped`);
}
console.log(`${"in all".padEnd(12)} ${String(total).padStart(9)} bytes, ${totalGzipped} gzipped`);

// The processes of /proc: each one's parent, command line and CPU time (user + system, seconds).
function processes() {
  const all = new Map();
  for (const pid of fs.readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").replaceAll("\0", " ");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      all.set(pid, { parent: fields[1], cmdline,
                     cpu: (Number(fields[11]) + Number(fields[12])) / kTicksPerSecond });
    } catch {
      // gone meanwhile
    }
  }
  return all;
}

// CPU time of the Chromium started with profile and of all its children, by their --type (the
// browser itself has none). Chromium rewrites its children's command lines, so the type is read
// out of the whole line.
function chromiumCpu(profile) {
  const all = processes();
  const ours = new Set([...all].filter(([, p]) => p.cmdline.includes(`--user-data-dir=${profile}`) &&
                                                  !/--type=/.test(p.cmdline)).map(([pid]) => pid));
  for (let grown = true; grown;) {
    grown = false;
    for (const [pid, p] of all) {
      if (!ours.has(pid) && ours.has(p.parent)) {
        ours.add(pid);
        grown = true;
      }
    }
  }
  const byType = {};
  for (const pid of ours) {
    const p = all.get(pid);
    const type = /--type=(\S+)/.exec(p.cmdline)?.[1] ?? "browser";
    byType[type] = (byType[type] ?? 0) + p.cpu;
  }
  return byType;
}

const server = await serve(pageFolder);
const browser = await launchChromium();
const page = browser.context.pages()[0] ?? (await browser.context.newPage());
await page.goto(server.url + address);
// The show's page counts the refreshes handed over and drawn; the floor's draws each it counts.
const isShow = await page.evaluate(() => "uvraPage" in window);
const counts = () => page.evaluate(() => window.uvraPage
  ? { refreshes: window.uvraPage.show.refreshes, drawn: window.uvraPage.show.drawn }
  : { refreshes: window.refreshes, drawn: window.refreshes });
if (isShow) await waitForRefreshes(page, 70 * 5); // past the title card: the pan is under way
else await new Promise((resolve) => setTimeout(resolve, 3000));
const cdp = await browser.context.newCDPSession(page);
await cdp.send("Performance.enable");
const metrics = async () =>
  Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));

const profile = browser.profile;
const before = { at: performance.now(), cpu: chromiumCpu(profile), page: await metrics(),
                 ...(await counts()) };
await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
const after = { at: performance.now(), cpu: chromiumCpu(profile), page: await metrics(),
                ...(await counts()) };

const wall = (after.at - before.at) / 1000;
const percent = (s) => `${((100 * s) / wall).toFixed(1)} %`;
console.log(`\nduring ${wall.toFixed(1)} s of the pan:`);
console.log(`refreshes handed over: ${((after.refreshes - before.refreshes) / wall).toFixed(2)} a second`);
console.log(`refreshes drawn:       ${((after.drawn - before.drawn) / wall).toFixed(2)} a second`);
const behind = wall * kRefreshHz - (after.refreshes - before.refreshes);
console.log(`machine clock behind real time at the end: ${behind.toFixed(1)} refreshes`);
console.log(`page main thread busy (CDP TaskDuration): ${percent(after.page.TaskDuration - before.page.TaskDuration)}`);
console.log(`of which script (CDP ScriptDuration):     ${percent(after.page.ScriptDuration - before.page.ScriptDuration)}`);
let cpu = 0;
for (const type of Object.keys(after.cpu).sort()) {
  const spent = after.cpu[type] - (before.cpu[type] ?? 0);
  cpu += spent;
  console.log(`CPU of Chromium's ${type} processes: ${percent(spent)} of one core`);
}
console.log(`CPU of all of Chromium's processes: ${percent(cpu)} of one core`);
await browser.close();
await server.close();
