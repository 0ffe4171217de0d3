// The page's warning of flashes: the show tells the page, before its first refresh, the line that
// warns of its kinds (none for kinds within the threshold, which every shipped kind is); a line
// told shows in the status line, beside the picture and never over it, until the next show's.
// Usage: node flash_warning_test.mjs PAGE_FOLDER
import assert from "node:assert/strict";
import path from "node:path";
import { launchChromium, serve, waitForRefreshes } from "./harness.mjs";

const pageFolder = path.resolve(process.argv[2] ?? "");
const server = await serve(pageFolder);
const browser = await launchChromium();
try {
  const page = await browser.context.newPage();
  // Notes how many refreshes the show had handed over when the warning's place was made.
  await page.addInitScript(() => {
    new MutationObserver(() => {
      if (document.getElementById("flash-warning") && window.flashWarningAt === undefined) {
        window.flashWarningAt = window.uvraPage?.show?.refreshes ?? 0;
      }
    }).observe(document, { childList: true, subtree: true });
  });

  for (const query of ["seed=1&reveal=4", "seed=1&closing=4", "seed=9"]) {
    await page.goto(`${server.url}?${query}`);
    await waitForRefreshes(page, 5);
    const told = await page.evaluate(() => {
      const warning = document.getElementById("flash-warning");
      return { at: window.flashWarningAt, hidden: warning?.hidden, text: warning?.textContent };
    });
    assert.deepEqual(told, { at: 0, hidden: true, text: "" }, `${query}: told before the show, and nothing`);
  }

  // A line told shows in the status line, an alert, clear of the picture; an empty one hides it.
  const line = "warning: the reveal 4 (stretch up) flashes more than three times in a second";
  const shown = await page.evaluate((text) => {
    window.uvraPage.show.flashWarning(text);
    const warning = document.getElementById("flash-warning");
    const box = warning.getBoundingClientRect();
    const picture = document.getElementById("picture").getBoundingClientRect();
    return {
      text: warning.textContent,
      visible: !warning.hidden && box.width > 0 && box.height > 0,
      role: warning.getAttribute("role"),
      inStatusLine: warning.closest("#bar") !== null,
      clearOfPicture: box.top >= picture.bottom || box.bottom <= picture.top ||
        box.left >= picture.right || box.right <= picture.left,
    };
  }, line);
  assert.deepEqual(shown, { text: line, visible: true, role: "alert", inStatusLine: true, clearOfPicture: true });
  const hidden = await page.evaluate(() => {
    window.uvraPage.show.flashWarning("");
    return document.getElementById("flash-warning").hidden;
  });
  assert.equal(hidden, true);
  console.log("flash_warning_test: all checks passed");
} finally {
  await browser.close();
  await server.close();
}
