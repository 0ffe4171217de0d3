// Makes the README's picture of the maker (docs/maker.png): two photos made by ImageMagick packed
// on make.html in headless Chromium at 1320 x 1060, the page shot and cut to 256 colours.
// Usage: node maker_screenshot.mjs PAGE_FOLDER OUTPUT_PNG
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launchChromium, serve } from "./harness.mjs";

const [pageFolder, output] = process.argv.slice(2).map((a) => path.resolve(a ?? ""));
const work = fs.mkdtempSync(path.join(os.tmpdir(), "uvra-maker-shot-"));
const photos = [
  [path.join(work, "dusk.jpg"), ["-seed", "11", "-size", "1600x1200", "plasma:orange-navy", "-blur", "0x12"]],
  [path.join(work, "sea.jpg"), ["-seed", "5", "-size", "1600x1200", "plasma:teal-white", "-blur", "0x12"]],
];
for (const [file, args] of photos) execFileSync("convert", [...args, file]);

const server = await serve(pageFolder);
const browser = await launchChromium({ viewport: { width: 1320, height: 1060 } });
try {
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await page.goto(`${server.url}make.html`);
  await page.locator("#picture-1").setInputFiles(photos.map(([file]) => file));
  await page.waitForFunction(() => document.body.dataset.state === "ready", null, { timeout: 60_000 });
  const shot = path.join(work, "shot.png");
  await page.screenshot({ path: shot });
  execFileSync("convert", [shot, "+dither", "-colors", "256", "-strip", output]);
  console.log(`wrote ${output}: ${fs.statSync(output).size} bytes`);
} finally {
  await browser.close();
  await server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
