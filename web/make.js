// The maker: a person's own photos packed into a picture store in the browser. The browser
// decodes each photo (turned upright as its camera meant) and reduces a large one to a few times
// the screen's size; the packer (packer.js, in make-worker.js off the page's thread) fits it to
// the screen and writes the store; the page shows both pictures as the show will, and offers the
// store to play (the show's page with the store in its link), to download and to share.
"use strict";

(() => {
  const kWidth = 320; // the graphics mode's pixels
  const kHeight = 200;
  const kSeenHeight = 240; // the screen seen at 4:3: each pixel 1.2 times taller than wide
  const kPanoramaWidth = 514; // a panorama's columns: picture 1's 320 and the 194 the pan shows
  // A photo is reduced to at least this many times the screen's size in both directions before
  // the packer fits it: enough for the packer's own resampling, a tenth of a camera's pixels.
  const kReduceTo = 4;
  const kLinkLimit = 200_000; // the largest store the show's page plays from a link

  const $ = (id) => document.getElementById(id);
  const slots = [...document.querySelectorAll(".slot")];
  const inputs = slots.map((slot) => slot.querySelector("input"));
  const status = $("status");
  const problem = $("problem");
  const pictures = $("pictures");
  const shown = [$("shown-1"), $("shown-2")];
  const legend = $("legend");
  const warnings = $("warnings");
  const report = $("report");
  const play = $("play");
  const download = $("download");
  const share = $("share");
  const shared = $("shared");
  const shareLink = $("share-link");
  const dither = $("dither");
  const ditherValue = $("dither-value");

  // Each slot's photo once read: { name, width, height, rgba }; slots 0 and 1 are the two
  // photos, slot 2 the panorama.
  const photos = [null, null, null];
  let result = null; // the packer's last result, for the settings it was made with
  let storeLink = null; // the show's page with that store in its link
  let downloadUrl = null;
  let packing = null; // the pack under way: { id, mode, startedAt, sentAt }
  let packWanted = false; // whether the settings changed while one was under way
  let packs = 0;
  let timing = null; // the last pack's times, from the photos chosen to the preview drawn
  let chosenAt = null; // when the photos of the pack to come were chosen

  const mode = () => document.querySelector("input[name=mode]:checked").value;
  const fit = () => document.querySelector("input[name=fit]:checked").value;
  const modeSlots = () => (mode() === "panorama" ? [2] : [0, 1]);
  const slotName = (slot) => ["picture 1", "picture 2", "the panorama"][slot];

  function setState(state) {
    document.body.dataset.state = state;
  }

  function say(line) {
    status.textContent = line;
  }

  // One line that something went wrong; what was there before stays.
  function complain(line) {
    problem.textContent = line;
    problem.hidden = false;
    if (!packing) setState("error");
  }

  function clearComplaint() {
    problem.hidden = true;
    problem.textContent = "";
  }

  // The photo in file as RGBA, upright, reduced by the browser to at most a few times the
  // screen's size (seenWidth x 240 as seen) where it is larger. Throws Error(one line).
  async function readPhoto(file, seenWidth) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(file, { imageOrientation: "from-image" });
    } catch {
      throw new Error(`'${file.name}' is not a picture this browser can read`);
    }
    const scale = Math.min(1, Math.max((kReduceTo * seenWidth) / bitmap.width,
                                       (kReduceTo * kSeenHeight) / bitmap.height));
    const width = Math.max(1, Math.round(bitmap.width * scale));
    const height = Math.max(1, Math.round(bitmap.height * scale));
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    // What a photo leaves transparent is black, as the screen's background.
    context.fillStyle = "#000";
    context.fillRect(0, 0, width, height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = "high";
    context.drawImage(bitmap, 0, 0, width, height);
    const original = `${bitmap.width}x${bitmap.height}`;
    bitmap.close();
    const { data } = context.getImageData(0, 0, width, height);
    return { name: file.name, original, width, height, rgba: data };
  }

  // Reads the files given for slots (in that order) and packs once the mode's photos are there.
  async function choose(files, slotsFor) {
    chosenAt = performance.now();
    clearComplaint();
    const chosen = files.slice(0, slotsFor.length);
    setState("reading");
    say(`reading ${chosen.map((f, i) => `${slotName(slotsFor[i])} (${f.name})`).join(" and ")}…`);
    const read = await Promise.allSettled(chosen.map((file, i) =>
      readPhoto(file, slotsFor[i] === 2 ? kPanoramaWidth : kWidth)));
    const problems = [];
    read.forEach((outcome, i) => {
      const slot = slotsFor[i];
      if (outcome.status === "fulfilled") {
        photos[slot] = outcome.value;
        const { name, original } = outcome.value;
        slots[slot].querySelector(".slot-file").textContent = `${name} (${original})`;
        slots[slot].classList.add("chosen");
      } else {
        problems.push(`${slotName(slot)}: ${outcome.reason.message}`);
      }
    });
    if (problems.length > 0) {
      say(result ? "" : "Choose two photos, or one panorama.");
      complain(problems.join("; "));
      return;
    }
    pack();
  }

  // The worker that packs; it loads the packer as soon as the page opens.
  const worker = new Worker("make-worker.js");
  worker.addEventListener("message", ({ data }) => {
    if (data.type === "loaded" || data.type === "unloaded") {
      document.body.dataset.packer = data.type;
      return;
    }
    if (!packing || data.id !== packing.id) return;
    if (data.type === "step") {
      say(data.line);
    } else if (data.type === "done") {
      const done = packing;
      packing = null;
      if (packWanted || done.mode !== mode()) pack();
      else shownResult(data.result, done);
    } else if (data.type === "error") {
      const done = packing;
      packing = null;
      if (packWanted || done.mode !== mode()) {
        pack();
      } else {
        say("");
        complain(data.line);
      }
    }
  });
  // A worker whose script failed is gone: every pack from then on says why.
  let workerLost = null;
  worker.addEventListener("error", (event) => {
    event.preventDefault();
    workerLost = `the packer could not be started: ${event.message || "its script did not load"}`;
    packing = null;
    say("");
    complain(workerLost);
  });

  // Packs the mode's photos with the settings as they are now; while a pack is under way, once
  // more when it is done.
  function pack() {
    const wanted = modeSlots().map((slot) => photos[slot]);
    if (wanted.some((photo) => !photo)) {
      const missing = modeSlots().filter((slot) => !photos[slot]).map(slotName);
      say(`Choose ${missing.join(" and ")}.`);
      if (!packing) clearResult();
      setState("empty");
      return;
    }
    if (workerLost) {
      complain(workerLost);
      return;
    }
    if (packing) {
      packWanted = true;
      return;
    }
    packWanted = false;
    clearComplaint();
    packs += 1;
    packing = { id: packs, mode: mode(), startedAt: chosenAt ?? performance.now(), sentAt: performance.now() };
    chosenAt = null;
    setState("packing");
    say("packing…");
    worker.postMessage({
      id: packing.id,
      photos: wanted.map(({ width, height, rgba }) => ({ width, height, rgba })),
      fit: fit(),
      dither: Number(dither.value),
    });
  }

  // The preview's scale: each of the screen's pixels a block of whole device pixels, as wide as
  // the room allows and 1.2 times taller than wide (5 x 6, 10 x 12; smaller scales as near as
  // whole pixels come), no taller than the window; the two pictures side by side where they
  // fit at twice the screen's size or more, else one above the other where that shows them
  // larger.
  function previewScale() {
    const ratio = window.devicePixelRatio || 1;
    const room = pictures.clientWidth * ratio;
    const gap = 12 * ratio;
    const tallest = Math.max(kHeight, window.innerHeight * ratio);
    const tallFor = (wide) => Math.max(1, Math.round(wide * 1.2));
    const widest = (across) => {
      let wide = Math.max(1, Math.floor((room - gap * (across - 1)) / (across * kWidth)));
      while (wide > 1 && tallFor(wide) * kHeight > tallest) wide -= 1;
      return wide;
    };
    const wide = widest(2) >= 2 ? widest(2) : Math.max(widest(1), widest(2));
    return { wide, tall: tallFor(wide), ratio };
  }

  // Draws picture (64,000 indices) in palette on canvas at the preview's scale, nearest
  // neighbour; from column hiddenFrom on, hatched.
  function drawShown(canvas, indices, palette, hiddenFrom) {
    const { wide, tall, ratio } = previewScale();
    const small = new ImageData(kWidth, kHeight);
    for (let i = 0; i < indices.length; i += 1) {
      const c = 3 * indices[i];
      small.data[4 * i] = palette[c];
      small.data[4 * i + 1] = palette[c + 1];
      small.data[4 * i + 2] = palette[c + 2];
      small.data[4 * i + 3] = 255;
    }
    const source = document.createElement("canvas");
    source.width = kWidth;
    source.height = kHeight;
    source.getContext("2d").putImageData(small, 0, 0);
    canvas.width = kWidth * wide;
    canvas.height = kHeight * tall;
    canvas.style.width = `${canvas.width / ratio}px`;
    canvas.style.height = `${canvas.height / ratio}px`;
    const context = canvas.getContext("2d");
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, canvas.width, canvas.height);
    if (hiddenFrom < kWidth) hatch(context, hiddenFrom * wide, canvas.width, canvas.height, ratio);
  }

  // Dims the columns from x to right and draws diagonal lines over them.
  function hatch(context, x, right, height, ratio) {
    context.save();
    context.beginPath();
    context.rect(x, 0, right - x, height);
    context.clip();
    context.fillStyle = "rgba(0, 0, 0, 0.55)";
    context.fillRect(x, 0, right - x, height);
    context.strokeStyle = "rgba(255, 255, 255, 0.45)";
    context.lineWidth = Math.max(1, ratio);
    const step = 10 * ratio;
    context.beginPath();
    for (let at = x - height; at < right; at += step) {
      context.moveTo(at, height);
      context.lineTo(at + height, 0);
    }
    context.stroke();
    context.restore();
  }

  function listLines(list, lines) {
    list.replaceChildren(...lines.map((line) => {
      const item = document.createElement("li");
      item.textContent = line;
      return item;
    }));
    list.hidden = lines.length === 0;
  }

  function drawResult() {
    if (!result) return;
    drawShown(shown[0], result.first.indices, result.first.palette, kWidth);
    drawShown(shown[1], result.second.indices, result.first.palette, result.shownColumns);
  }

  // No store on offer: the mode's photos are not all there (those of the other mode stay, and
  // are packed again when it is chosen again).
  function clearResult() {
    result = null;
    storeLink = null;
    pictures.hidden = true;
    legend.hidden = true;
    listLines(warnings, []);
    listLines(report, []);
    play.removeAttribute("href");
    download.removeAttribute("href");
    for (const control of [play, download, share]) enable(control, false);
    shareLink.hidden = true;
    shared.textContent = "";
  }

  // The store as base64url (RFC 4648's URL alphabet, no padding), as a link carries it.
  function base64url(bytes) {
    let text = "";
    for (let at = 0; at < bytes.length; at += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    }
    return btoa(text).replaceAll("+", "-").replaceAll("/", "_").replace(/=+$/, "");
  }

  function enable(control, on) {
    if (control.tagName === "BUTTON") control.disabled = !on;
    else control.setAttribute("aria-disabled", String(!on));
  }

  // The packer's result on the page: both pictures as shown, its lines, and the store's links.
  // from is the pack that made it, with when its photos were chosen and when it was sent.
  function shownResult(made, from) {
    result = made;
    pictures.hidden = false;
    legend.hidden = result.shownColumns >= kWidth;
    drawResult();
    listLines(warnings, result.warnings);
    listLines(report, result.report);
    const { store } = result;
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = URL.createObjectURL(new Blob([store], { type: "application/octet-stream" }));
    download.href = downloadUrl;
    enable(download, true);
    const linkable = store.length <= kLinkLimit;
    storeLink = linkable ? `${new URL("index.html", location.href).href}#store=${base64url(store)}` : null;
    if (linkable) play.href = storeLink;
    else play.removeAttribute("href");
    enable(play, linkable);
    enable(share, linkable);
    shareLink.hidden = true;
    shared.textContent = "";
    if (!linkable) {
      complain(`the store is ${store.length.toLocaleString("en")} bytes, over the ${kLinkLimit.toLocaleString("en")} a link can carry: download it instead`);
    }
    // Once drawn: how long it took from the photos chosen (or the setting changed).
    requestAnimationFrame(() => {
      timing = { totalMs: performance.now() - from.startedAt, packMs: made.ms,
                 readMs: from.sentAt - from.startedAt };
      if (packing || result !== made) return;
      say(`The store is ${store.length.toLocaleString("en")} bytes, made in ${(timing.totalMs / 1000).toFixed(1)} s.`);
      setState("ready");
    });
  }

  // Share: the link copied, or shown to copy by hand where the browser won't.
  share.addEventListener("click", async () => {
    if (!storeLink) return;
    const length = `${storeLink.length.toLocaleString("en")} characters`;
    shareLink.value = storeLink;
    shareLink.hidden = false;
    try {
      await navigator.clipboard.writeText(storeLink);
      shared.textContent = `The link is copied: ${length}.`;
    } catch {
      shared.textContent = `Copy the link below: ${length}.`;
      shareLink.focus();
      shareLink.select();
    }
  });
  for (const control of [play, download]) {
    control.addEventListener("click", (event) => {
      if (control.getAttribute("aria-disabled") === "true") event.preventDefault();
    });
  }

  // The photos: chosen on a slot (two at once on picture 1 fill both), or dropped on a slot or
  // anywhere on the page.
  inputs.forEach((input, slot) => {
    input.addEventListener("change", () => {
      const files = [...input.files];
      input.value = "";
      if (files.length === 0) return;
      choose(files, slot === 0 && files.length > 1 ? [0, 1] : [slot]);
    });
  });
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    const slot = event.target.closest?.(".slot");
    for (const each of slots) each.classList.toggle("over", each === slot);
  });
  document.addEventListener("dragleave", (event) => {
    if (!event.relatedTarget) for (const each of slots) each.classList.remove("over");
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    for (const each of slots) each.classList.remove("over");
    const files = [...(event.dataTransfer?.files ?? [])];
    if (files.length === 0) return;
    const onSlot = event.target.closest?.(".slot");
    const slot = onSlot ? Number(onSlot.dataset.slot) : null;
    let slotsFor;
    if (files.length > 1 || slot === null) {
      const wanted = modeSlots();
      const empty = wanted.filter((s) => !photos[s]);
      slotsFor = files.length > 1 ? wanted : [empty[0] ?? wanted[0]];
    } else {
      slotsFor = [slot];
    }
    choose(files, slotsFor);
  });

  for (const radio of document.querySelectorAll("input[name=mode]")) {
    radio.addEventListener("change", () => {
      const panorama = mode() === "panorama";
      slots[0].hidden = panorama;
      slots[1].hidden = panorama;
      slots[2].hidden = !panorama;
      clearComplaint();
      pack();
    });
  }
  for (const radio of document.querySelectorAll("input[name=fit]")) radio.addEventListener("change", pack);
  dither.addEventListener("input", () => {
    ditherValue.textContent = Number(dither.value).toFixed(2);
  });
  dither.addEventListener("change", pack);
  let resizing = null;
  window.addEventListener("resize", () => {
    clearTimeout(resizing);
    resizing = setTimeout(drawResult, 100);
  });

  // What a test or a curious reader may look at.
  window.uvraMaker = {
    get result() {
      return result;
    },
    get timing() {
      return timing;
    },
    get link() {
      return storeLink;
    },
  };
  setState("empty");
})();
