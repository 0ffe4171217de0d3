// The page around the show: it loads the picture store and the show (uvra.js, uvra.wasm), draws
// each refresh the show hands over at the browser's next animation frame, passes the keys on,
// and shows how the show ended in the text mode's place. The show's side of the exchange is
// src/host/web_page.cpp, which reaches this page as Module.uvra.
"use strict";

(() => {
  const kWidth = 320; // the graphics mode's pixels
  const kHeight = 200;
  const kShownHeight = 240; // shown at 4:3, each pixel 1.2 times taller than wide
  const kTextRows = 25; // rows of the text mode

  const stage = document.getElementById("stage");
  const picture = document.getElementById("picture");
  const screen = document.getElementById("screen");
  const context = screen.getContext("2d", { alpha: false });
  const textMode = document.getElementById("text-mode");
  const exitText = document.getElementById("exit-text");
  const again = document.getElementById("again");
  const hint = document.getElementById("hint");
  const stop = document.getElementById("stop");
  const fullscreen = document.getElementById("fullscreen");

  let show = null; // the page's side of the show now playing
  let drawPending = false; // whether an animation frame is asked for

  // The page's side of one play: the keys waiting for the show, the refresh it last handed
  // over, and its end.
  function newShow() {
    return {
      keys: [],
      stopRequested: false,
      ended: false,
      refreshes: 0, // refreshes handed over
      drawn: 0, // of which drawn on the canvas
      exitCode: null,
      image: null,
      fresh: false,
      wake: null, // while the show sleeps on a hidden page: what wakes it

      // A finished refresh, read in place in the show's memory while the show waits; one
      // that looks as the one before needs no drawing.
      present(pixels, unchanged) {
        this.refreshes += 1;
        if (unchanged) return;
        if (!this.image || this.image.data.byteOffset !== pixels.byteOffset) {
          this.image = new ImageData(pixels, kWidth, kHeight);
        }
        this.fresh = true;
        if (!drawPending) {
          drawPending = true;
          requestAnimationFrame(draw);
        }
      },

      // Resolves once the page's clock reads dueMs: the show gives the browser its turn.
      sleepUntil(dueMs) {
        return new Promise((resolve) => {
          setTimeout(resolve, Math.max(0, dueMs - performance.now()));
        });
      },

      // The local time of day, in hundredths of a second since midnight.
      timeOfDay() {
        const now = new Date();
        const seconds = (now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds();
        return seconds * 100 + Math.floor(now.getMilliseconds() / 10);
      },

      // Resolves once the page is shown again, or the show is to stop.
      whenShown() {
        return new Promise((resolve) => {
          const check = () => {
            if (document.hidden && !this.stopRequested) return;
            document.removeEventListener("visibilitychange", check);
            this.wake = null;
            resolve();
          };
          this.wake = check;
          document.addEventListener("visibilitychange", check);
          check();
        });
      },

      requestStop() {
        this.stopRequested = true;
        if (this.wake) this.wake();
      },

      exit(code, text) {
        this.ended = true;
        this.exitCode = code;
        showEnd(code, text);
      },
    };
  }

  // The picture's box: the largest whole multiple of 320 x 240 device pixels that fits the
  // window (or the window's size where none does), centred on whole device pixels.
  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const width = stage.clientWidth * ratio;
    const height = stage.clientHeight * ratio;
    const fit = Math.min(width / kWidth, height / kShownHeight);
    const scale = fit >= 1 ? Math.floor(fit) : fit;
    const boxWidth = Math.round(kWidth * scale);
    const boxHeight = Math.round(kShownHeight * scale);
    picture.style.width = `${boxWidth / ratio}px`;
    picture.style.height = `${boxHeight / ratio}px`;
    picture.style.left = `${Math.floor((width - boxWidth) / 2) / ratio}px`;
    picture.style.top = `${Math.floor((height - boxHeight) / 2) / ratio}px`;
    picture.style.setProperty("--row", `${boxHeight / ratio / kTextRows}px`);
  }

  // The animation frame after a new refresh came draws the latest one; a hidden page gets
  // none, and draws nothing.
  function draw() {
    drawPending = false;
    if (show && show.fresh) {
      context.putImageData(show.image, 0, 0);
      show.fresh = false;
      show.drawn += 1;
    }
  }

  function updateHint() {
    if (!show || show.ended) {
      hint.textContent = "";
    } else {
      hint.textContent = document.hasFocus() ? "press a key" : "click here, then press a key";
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // The text mode in the picture's place: what the show wrote (the run time's error report, the
  // "^C" of a Ctrl-Break), and its exit code.
  function showEnd(code, text) {
    const report = text === "" || text.endsWith("\n") ? text : `${text}\n`;
    exitText.textContent = `${report}The show ended with exit code ${code}.`;
    textMode.dataset.exitCode = String(code);
    screen.hidden = true;
    textMode.hidden = false;
    stop.hidden = true;
    updateHint();
    again.focus();
  }

  // The picture store, or null where there is none: then the show finds no UVRA.EXE to open.
  async function fetchStore() {
    try {
      const response = await fetch("UVRA.EXE", { cache: "no-cache" });
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch {
      return null;
    }
  }

  async function play() {
    if (show && !show.ended) return;
    show = newShow();
    const playing = show;
    context.fillStyle = "#000";
    context.fillRect(0, 0, kWidth, kHeight);
    textMode.hidden = true;
    delete textMode.dataset.exitCode;
    screen.hidden = false;
    stop.hidden = false;
    stage.focus();
    updateHint();
    const store = await fetchStore();
    // A module of its own for each play; main() starts as soon as it is ready.
    await createUvra({
      uvra: playing,
      preRun: [
        (module) => {
          if (store) module.FS.writeFile("UVRA.EXE", store);
        },
      ],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    });
  }

  // F and the fullscreen button are the page's; every other key goes to the show, which maps
  // it as the PC keyboard would. Keys with the system's own modifier stay the browser's.
  window.addEventListener("keydown", (event) => {
    if (event.metaKey) return;
    if (event.code === "KeyF") {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (!show || show.ended) return;
    event.preventDefault();
    show.keys.push({
      code: event.code,
      key: event.key,
      shift: event.shiftKey,
      ctrl: event.ctrlKey,
      alt: event.altKey,
    });
  });

  fullscreen.addEventListener("click", () => {
    toggleFullscreen();
    stage.focus();
  });
  stop.addEventListener("click", () => show && show.requestStop());
  again.addEventListener("click", play);
  stage.addEventListener("pointerdown", () => stage.focus());
  window.addEventListener("focus", updateHint);
  window.addEventListener("blur", updateHint);
  window.addEventListener("resize", layOut);
  document.addEventListener("fullscreenchange", layOut);

  // What a test or a curious reader may look at: the show now playing.
  window.uvraPage = {
    get show() {
      return show;
    },
  };

  layOut();
  play();
})();
