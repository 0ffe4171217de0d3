// The page around the show: it loads the picture store (its own, the one a link names or the one
// it carries) and the show (uvra.js, uvra.wasm), draws each refresh the show hands over at the
// browser's next animation frame, passes the keys on, offers a link that replays what was seen
// (and one with the store in it), a timeline to reach any moment, and shows how the show ended
// in the text mode's place. The show's side of the exchange is
// src/host/web/page.cpp, which reaches this page as Module.uvra; the show reads the page's
// query string itself (src/host/web/page_query.cpp). As gallery.html it plays each kind alone
// (gallery.js lists them); as embed.html it is the picture and nothing else.
"use strict";

(() => {
  const kWidth = 320; // the graphics mode's pixels
  const kHeight = 200;
  const kShownHeight = 240; // shown at 4:3, each pixel 1.2 times taller than wide
  const kTextRows = 25; // rows of the text mode
  const kStallMs = 10_000; // a store download that brings nothing for this long has failed
  const kStoreLimit = 200_000; // the most bytes a store may have, fetched or in a link
  const kStoppedExitCode = 255;
  // The parameters a link carries on as they were given; seed and keys are the ones played.
  const kKept = ["reveal", "closing", "speed", "scanout", "heap", "store"];

  const $ = (id) => document.getElementById(id);
  const stage = $("stage");
  const picture = $("picture");
  const screen = $("screen");
  // The picture's shaders, the window's own (src/host/shared/picture.vert, picture.frag), which
  // the build puts here: { vertex, fragment }.
  const kShaders = /* the picture's shaders */ null;
  // The CRT look's constants as the show defines them, which the build puts here: the tube's
  // gamma and each variant's, with the rows a scanline from which auto draws it.
  const kLooks = /* the CRT look */ null;
  const textMode = $("text-mode");
  const exitText = $("exit-text");
  const exitCode = $("exit-code");
  const again = $("again");
  const strip = $("strip");
  const hint = $("hint");
  const stop = $("stop");
  const pause = $("pause");
  const fullscreen = $("fullscreen");
  const link = $("link");
  const share = $("share");
  const traceLink = $("trace");
  const seek = $("seek");
  const clock = $("clock");
  const timeline = $("timeline");
  const phases = $("phases");
  const poster = $("poster");
  const playButton = $("play");
  const embedButton = $("embed");
  const snippet = $("snippet");
  // Which page this is, by the name it was loaded by: the player (index.html), the gallery, which
  // lists every kind under the show, or the embed, the picture alone, which its frame sizes.
  const pageName = /(gallery|embed)\.html$/.exec(location.pathname)?.[1] ?? "index";
  const gallery = pageName === "gallery";
  document.documentElement.classList.add(pageName);
  strip.hidden = pageName === "embed";
  embedButton.hidden = pageName !== "index";
  // A touch screen has no keys to speak of: its hints speak of taps.
  const kHints = matchMedia("(pointer: coarse), (hover: none)").matches
    ? { paused: "paused: Play goes on", focused: "tap to go on", away: "tap the picture, then tap to go on",
        choose: "tap a kind to play it", play: "tap Play" }
    : { paused: "paused: , and . step", focused: "press a key", away: "click here, then press a key",
        choose: "choose a kind", play: "press Play" };

  const query = new URLSearchParams(location.search);
  // WebGL2 draws the picture from the refresh's indices and palette, the look and all; where the
  // browser has none, the 2D canvas takes the show's RGBA bytes and CSS scales them, sharp only.
  const painter = (kShaders && kLooks && glPainter(screen, kShaders)) || canvasPainter(screen);
  let show = null; // the page's side of the show now playing
  let drawPending = false; // whether an animation frame is asked for
  let store; // the picture store's bytes once loaded (null: there is none)
  let compiled = null; // the show's compiled WebAssembly, made once for every play
  let download = null; // the store's download under way: { abort }
  // The play the timeline belongs to: its settings, the refreshes seen, where its phases end.
  let session = null;
  let seekWanted = null; // a refresh to seek to once the seek under way is done
  let timelineShownAt = -Infinity; // when the timeline's slider and clock last caught up
  let timelineFocused = false; // whether the focus is within the timeline, which then shows

  // The page's side of one module's run: the keys waiting for the show, the refresh it last
  // handed over, the pause, and its end.
  function newShow(settings, { hold = null, traced = false, onPhase = null } = {}) {
    return {
      query: settings.toString(),
      keys: [],
      stopRequested: false,
      ended: false,
      refreshes: 0, // refreshes handed over
      drawn: 0, // of which drawn on the canvas
      drawsIndices: painter.gl, // the show hands its indices and palette, not RGBA
      looks: { ...kLooks, asked: settings.get("look") ?? "auto" }, // the look asked, the variants
      exitCode: null,
      image: null,
      fresh: false,
      wake: null, // while the show sleeps on a hidden page: what wakes it
      paused: false,
      going: null, // while the show is held: what lets it go on
      holdAt: hold,
      refresh: null, // { number, timeUs, crc } of the refresh last handed over
      seed: null,
      refreshUs: null, // one refresh of the emulated display, as the module tells it
      pressed: "",
      trace: [],
      traced,

      present(pixels, unchanged, info) {
        if (this !== show) return;
        this.refreshes += 1;
        this.refresh = info;
        noteRefresh(info.number);
        if (unchanged) return;
        if (!this.image || this.image.data.byteOffset !== pixels.byteOffset) {
          this.image = new ImageData(pixels, kWidth, kHeight);
        }
        this.fresh = true;
        askDraw();
      },

      presentIndices(indices, palette, unchanged, info) {
        if (this !== show) return;
        this.refreshes += 1;
        this.refresh = info;
        noteRefresh(info.number);
        if (unchanged) return;
        this.image = { indices, palette };
        this.fresh = true;
        askDraw();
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

      // The show holds at the refresh it was sent to; the gallery plays on from there.
      pause() {
        if (!this.playThrough) this.paused = true;
        updateControls();
      },
      // Resolves once the show may go on by a refresh or more: played on, stepped, stopped.
      whenGoingOn() {
        return new Promise((resolve) => {
          this.going = () => {
            this.going = null;
            resolve();
          };
          if (!this.paused || this.stopRequested) this.going();
        });
      },
      goOn(paused) {
        this.paused = paused;
        if (this.going) this.going();
        updateControls();
      },

      flashWarning(line) {
        if (this === show) warnOfFlashes(line);
      },

      phase(op, timeUs, value) {
        if (onPhase) onPhase({ op, timeUs, value });
        else if (session && this === show) notePhase(op, timeUs, value);
      },

      problem(line) {
        this.ended = true;
        showEnd({ words: line, problem: true });
      },

      requestStop() {
        this.stopRequested = true;
        if (this.wake) this.wake();
        if (this.going) this.going();
      },

      exit(code, text) {
        this.ended = true;
        this.exitCode = code;
        if (this !== show) return;
        if (session) session.ended = true;
        let words = "The show ended.";
        if (code === kStoppedExitCode) words = "Stopped.";
        else if (code !== 0 && text !== "") words = ""; // the run time's report says it
        showEnd({ text, words, code });
      },
    };
  }

  // The picture's box: the largest whole multiple of 320 x 240 device pixels that fits the
  // window above the control strip (or the space's size where none does), centred on whole
  // device pixels, so that no control ever lies over the picture.
  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const width = stage.clientWidth * ratio;
    const height = (stage.clientHeight - (gallery ? 0 : strip.offsetHeight)) * ratio;
    const fit = Math.max(0.1, Math.min(width / kWidth, height / kShownHeight));
    // The player's picture at a whole scale; the embed's and the gallery's fill their box.
    const scale = fit >= 1 && pageName === "index" ? Math.floor(fit) : fit;
    const boxWidth = Math.round(kWidth * scale);
    const boxHeight = Math.round(kShownHeight * scale);
    picture.style.width = `${boxWidth / ratio}px`;
    picture.style.height = `${boxHeight / ratio}px`;
    picture.style.left = `${Math.floor((width - boxWidth) / 2) / ratio}px`;
    picture.style.top = `${Math.floor((height - boxHeight) / 2) / ratio}px`;
    picture.style.setProperty("--row", `${boxHeight / ratio / kTextRows}px`);
    painter.resize(boxWidth, boxHeight);
  }

  function askDraw() {
    if (painter.atOnce) {
      draw();
      return;
    }
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(draw);
  }

  // The animation frame after a new refresh came draws the latest one; a hidden page gets
  // none, and draws nothing. A painter that draws at once puts each refresh on the canvas as it
  // comes, and the browser shows the latest at its next frame.
  function draw() {
    drawPending = false;
    if (show && show.fresh) {
      painter.draw(show.image, show.looks);
      show.fresh = false;
      show.drawn += 1;
    }
  }

  function say(text) {
    hint.textContent = text;
  }

  // The status line's warning, before the show, of a kind that flashes more than three times in
  // a second (the module says which, or nothing); it stays until the next show says otherwise.
  function warnOfFlashes(line) {
    let warning = $("flash-warning");
    if (!warning) {
      warning = document.createElement("strong");
      warning.id = "flash-warning";
      warning.setAttribute("role", "alert");
      hint.before(warning);
    }
    warning.textContent = line;
    warning.hidden = line === "";
  }

  function updateControls() {
    const running = show && !show.ended;
    stop.hidden = !running && !download;
    pause.hidden = !running;
    pause.textContent = show?.paused ? "Play" : "Pause";
    link.hidden = !show?.seed;
    share.hidden = link.hidden || !store;
    traceLink.hidden = !show?.traced;
    if (download) return;
    if (!running) say(!playButton.hidden ? kHints.play : gallery && !show ? kHints.choose : "");
    else if (show.paused) say(kHints.paused);
    else say(document.activeElement === stage && document.hasFocus() ? kHints.focused : kHints.away);
  }

  function fullscreenMissing() {
    return !document.fullscreenEnabled || !document.documentElement.requestFullscreen;
  }

  // Fullscreen, or where the browser has none (iPhone Safari) the viewport filled instead.
  function toggleFullscreen() {
    if (fullscreenMissing()) {
      document.documentElement.classList.toggle("pseudo-fullscreen");
      layOut();
    } else if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // The text mode in the picture's place: what the show wrote (the run time's error report, the
  // "^C" of a Ctrl-Break), what happened in words, and the exit code beside it.
  function showEnd({ text = "", words = "", code = null, problem = false }) {
    const report = text === "" || text.endsWith("\n") ? text : `${text}\n`;
    exitText.textContent = `${report}${words}`;
    exitCode.textContent = code === null ? "" : `exit code ${code}`;
    if (code === null) delete textMode.dataset.exitCode;
    else textMode.dataset.exitCode = String(code);
    textMode.toggleAttribute("data-problem", problem);
    screen.hidden = true;
    textMode.hidden = false;
    updateControls();
    again.focus();
  }

  // The picture store's bytes: the whole store carried in the link (#store=, base64url), the one
  // at the URL ?store= names, or the page's own UVRA.EXE (null where the server has none: then
  // the show finds no UVRA.EXE to open, and says so as the PC program would). Whatever came is
  // the program's file as it is; only its size is checked here. A bad link is thrown, said.
  async function loadStore() {
    const named = query.get("store");
    const carried = location.hash.startsWith("#store=") ? location.hash.slice(7) : null;
    if (named !== null && carried !== null) {
      throw new Error("the store is given twice: by ?store= and by #store=");
    }
    if (carried !== null) {
      if (!/^[\w-]*$/.test(carried) || carried.length % 4 === 1) {
        throw new Error("the store in the link (#store=) is not base64url: A-Z a-z 0-9 - _, no padding");
      }
      checkSize(Math.floor((carried.length * 3) / 4));
      return Uint8Array.from(atob(carried.replaceAll("-", "+").replaceAll("_", "/")),
                             (c) => c.charCodeAt(0));
    }
    if (named === null) return fetchStore(new URL("UVRA.EXE", location.href), true);
    let url = null;
    try {
      url = new URL(named, location.href);
    } catch {}
    if (named === "" || !/^https?:$/.test(url?.protocol)) {
      throw new Error(`store wants an http: or https: URL, not '${named}'`);
    }
    return fetchStore(url, false);
  }

  // Refuses a store of more than kStoreLimit bytes (size null: more than that, and still coming).
  function checkSize(size) {
    const most = `${kStoreLimit.toLocaleString("en-US")} bytes a store may have`;
    if (size === null) throw new Error(`the store is more than the ${most}`);
    if (size > kStoreLimit) throw new Error(`the store is ${size.toLocaleString("en-US")} bytes, more than the ${most}`);
  }

  // The store at url, fetched with no cookies or credentials of the page's: its bytes, or (for
  // the page's own, own) null where the server has none. Reports the bytes received; a download
  // that stalls for kStallMs, or Stop, ends it, as does a store over the limit, refused by its
  // Content-Length before it comes or as soon as it passes it; any other failure is thrown, said.
  async function fetchStore(url, own) {
    const controller = new AbortController();
    let timer = null;
    let why = null;
    let answered = false;
    const stall = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        why = `the store could not be fetched: nothing came for ${kStallMs / 1000} seconds`;
        controller.abort();
      }, kStallMs);
    };
    download = { abort: () => { why = "Stopped."; controller.abort(); } };
    updateControls();
    try {
      stall();
      const response = await fetch(url, { cache: "no-cache", credentials: own ? "same-origin" : "omit",
                                          signal: controller.signal });
      answered = true;
      if (response.status === 404 && own) return null;
      if (!response.ok) throw new Error(`the store could not be fetched: HTTP ${response.status}`);
      const total = Number(response.headers.get("Content-Length")) || 0;
      checkSize(total);
      const reader = response.body.getReader();
      const chunks = [];
      let received = 0;
      for (;;) {
        say(`loading the pictures: ${received} of ${total || "?"} bytes`);
        stall();
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        received += value.length;
        if (received > kStoreLimit) checkSize(null);
      }
      const bytes = new Uint8Array(received);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      return bytes;
    } catch (error) {
      if (why) throw new Error(why);
      if (error.message.startsWith("the store")) throw error;
      // A fetch refused before any answer is the network's failure, or a server of another
      // origin that does not let this page read its files.
      const cors = " (a store on another server needs that server to allow this page by CORS: Access-Control-Allow-Origin)";
      const crossOrigin = !answered && error instanceof TypeError && url.origin !== location.origin;
      throw new Error(`the store could not be fetched: ${error.message}${crossOrigin ? cors : ""}`);
    } finally {
      clearTimeout(timer);
      controller.abort(); // what is left of a store refused
      download = null;
      say("");
    }
  }

  // The link that plays store (its bytes) with settings (what URLSearchParams takes): the page's
  // address with the settings as its query and the whole store as its fragment, base64url, which
  // no server ever sees.
  function linkWithStore(bytes, settings) {
    const url = new URL(location.href);
    url.pathname = url.pathname.replace(/gallery\.html$/, "index.html");
    const shown = new URLSearchParams(settings);
    shown.delete("store");
    url.search = readable(shown);
    const data = new Uint8Array(bytes);
    let binary = "";
    for (let at = 0; at < data.length; at += 0x8000) {
      binary += String.fromCharCode(...data.subarray(at, at + 0x8000));
    }
    url.hash = `store=${btoa(binary).replace(/=+$/, "").replaceAll("+", "-").replaceAll("/", "_")}`;
    return url.href;
  }

  // Starts a module that plays settings (a URLSearchParams), drawn on the canvas.
  async function start(settings, options = {}) {
    if (show && !show.ended) show.requestStop();
    const playing = newShow(settings, options);
    playing.playThrough = options.playThrough ?? false;
    show = playing;
    hidePoster();
    textMode.hidden = true;
    delete textMode.dataset.exitCode;
    screen.hidden = false;
    updateControls();
    if (store === undefined) {
      try {
        store = await loadStore();
      } catch (error) {
        playing.ended = true;
        showEnd({ words: error.message, problem: error.message !== "Stopped." });
        return playing;
      }
    }
    compiled ??= await WebAssembly.compileStreaming(fetch("uvra.wasm"));
    if (playing !== show) return playing;
    playing.query = settings.toString();
    // A module of its own for each run; main() starts as soon as it is ready.
    await createUvra({
      uvra: Object.assign(playing, { query: playing.query, store }),
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance));
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    });
    updateControls();
    return playing;
  }

  // A new play of settings from its start, with a timeline of its own.
  function play(settings = query) {
    session = { phases: [], seen: 0, ended: false, settings, trace: null };
    phases.replaceChildren();
    painter.clear();
    stage.focus();
    const playing = start(settings, { traced: settings.get("trace") === "1" });
    session.trace = show.trace;
    return playing;
  }

  // What replays the show now playing from its start: its settings with the seed it drew and the
  // keys pressed so far, at machine times.
  function replaySettings(from = show) {
    const settings = new URLSearchParams();
    for (const name of kKept) {
      if (session.settings.has(name)) settings.set(name, session.settings.get(name));
    }
    // A run sent back to an earlier moment knows only the keys up to there: the play's keys are
    // the most that any of its runs pressed.
    if (from?.pressed && from.pressed.length > (session.pressed ?? "").length) {
      session.pressed = from.pressed;
    }
    if (from?.seed) settings.set("seed", from.seed);
    if (session.pressed) settings.set("keys", session.pressed);
    return settings;
  }

  // A query as a link shows it: the keys' colons and commas, a URL's slashes, left as they are.
  function readable(settings) {
    return settings.toString().replace(/%(3A|2C|2F)/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
  }

  // The link to the show now playing, its store carried on as it came: the URL ?store= named, or
  // the fragment that holds it.
  function linkToShow() {
    const url = new URL(location.href);
    url.search = readable(replaySettings());
    return url.href;
  }

  // The timeline: the refreshes seen so far in this play, and where its phases ended. Its
  // slider and clock follow each refresh while the timeline shows (near the bottom, or focused);
  // unseen, they catch up once a second and whenever it comes into view, since their layout and
  // paint each refresh would cost the page more than drawing the picture.
  function noteRefresh(number) {
    if (!session || number <= session.seen) return;
    session.seen = number;
    const now = performance.now();
    if (now - timelineShownAt >= 1000 || timelineFocused ||
        document.body.classList.contains("near")) {
      showTimeline(now);
    }
  }

  // Tells the timeline the refreshes seen since it was last told, if any: a seek's moment, which
  // the timeline shows once reached, stays until the play goes on past what was seen.
  function showTimeline(now = performance.now()) {
    timelineShownAt = now;
    if (!session?.seen || !show || session.seen === session.told) return;
    session.told = session.seen;
    seek.max = String(session.seen);
    if (!seekWanted && !show.holdAt) seek.value = String(session.seen);
    clock.textContent = `${((session.seen * show.refreshUs) / 1e6).toFixed(2)} s · refresh ${seek.value}`;
  }

  const kPhaseNames = {
    ShowTitleCard: "title", LoadPicture: "loading", HideTitleCard: "title out",
    ApplyPicturePalette: "palette", Reveal: "reveal", PanFrame: "pan", ReadKey: "key",
    CloseScreen: "closing", Exit: "end",
  };

  function notePhase(op, timeUs, value) {
    if (session.phases.some((p) => p.op === op && p.timeUs === timeUs)) return;
    const refresh = Math.ceil(timeUs / show.refreshUs);
    session.phases.push({ op, timeUs, value, refresh });
    const mark = document.createElement("span");
    mark.className = "phase";
    mark.title = `${kPhaseNames[op] ?? op} at ${(timeUs / 1e6).toFixed(2)} s`;
    mark.dataset.refresh = String(refresh);
    phases.append(mark);
    placePhases();
  }

  function placePhases() {
    const last = Math.max(1, session?.seen ?? 1);
    for (const mark of phases.children) {
      mark.style.left = `${(100 * Math.min(last, Number(mark.dataset.refresh))) / last}%`;
    }
  }

  // Shows refresh number of the play: a fresh module runs the play's settings (the seed and
  // the keys seen) without pacing up to it, shows it and holds there. Seeks asked for while one
  // runs wait, and only the latest is made.
  async function seekTo(number) {
    if (!session || !show?.seed) return;
    const target = Math.max(1, Math.min(number, session.seen || number));
    if (seekWanted !== null) {
      seekWanted = target;
      return;
    }
    seekWanted = target;
    const replay = replaySettings();
    while (seekWanted !== null) {
      const at = seekWanted;
      const settings = new URLSearchParams(replay);
      settings.set("at", String(at));
      const started = performance.now();
      const seeking = await start(settings, { hold: at });
      await waitFor(() => seeking.refresh?.number === at || seeking.ended || seeking !== show);
      seeking.seekMs = performance.now() - started;
      seekWanted = seekWanted === at ? null : seekWanted;
    }
    seek.value = String(show.refresh?.number ?? target);
    noteRefresh(Number(seek.value));
    clock.textContent = `${((Number(seek.value) * show.refreshUs) / 1e6).toFixed(2)} s · refresh ${seek.value}`;
  }

  function waitFor(condition) {
    return new Promise((resolve) => {
      const check = () => (condition() ? resolve() : setTimeout(check, 1));
      check();
    });
  }

  function stepBy(delta) {
    if (!show || show.ended || !show.paused) return;
    if (delta > 0) show.goOn(true);
    else if (show.refresh && show.refresh.number > 1) seekTo(show.refresh.number - 1);
  }

  function pressForShow(key) {
    if (show && !show.ended && !show.stopRequested) show.keys.push(key);
  }

  // F, P, the comma and the full stop are the page's (fullscreen, pause, a step back and on);
  // every other key goes to the show, which maps it as the PC keyboard would. Keys with the
  // system's own modifier stay the browser's.
  window.addEventListener("keydown", (event) => {
    if (event.metaKey || event.target === seek) return;
    const page = { KeyF: toggleFullscreen, KeyP: () => show && !show.ended && show.goOn(!show.paused),
                   Comma: () => stepBy(-1), Period: () => stepBy(1) }[event.code];
    if (page && !event.ctrlKey && !event.altKey) {
      event.preventDefault();
      if (!event.repeat || event.code !== "KeyF") page();
      return;
    }
    if (!show || show.ended) return;
    event.preventDefault();
    pressForShow({ code: event.code, key: event.key, shift: event.shiftKey,
                   ctrl: event.ctrlKey, alt: event.altKey });
  });

  // A tap on the picture gives the show the focus, and once it has it, is a key (space): on a
  // touch screen the only key there is. The timeline shows itself when a tap or the pointer
  // comes near the bottom.
  stage.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "mouse" && document.activeElement === stage) {
      event.preventDefault();
      pressForShow({ code: "Space", key: " ", shift: false, ctrl: false, alt: false });
    }
    stage.focus();
    updateControls();
  });
  const near = (y) => {
    if (document.body.classList.toggle("near", y > window.innerHeight - 96)) showTimeline();
  };
  timeline.addEventListener("focusin", () => {
    timelineFocused = true;
    showTimeline();
  });
  timeline.addEventListener("focusout", () => {
    timelineFocused = false;
  });
  window.addEventListener("pointermove", (event) => near(event.clientY));
  window.addEventListener("pointerdown", (event) => near(event.clientY));

  fullscreen.addEventListener("click", () => {
    toggleFullscreen();
    stage.focus();
  });
  stop.addEventListener("click", () => {
    if (download) download.abort();
    else if (show) show.requestStop();
  });
  pause.addEventListener("click", () => show && show.goOn(!show.paused));
  again.addEventListener("click", () => play());
  link.addEventListener("click", async () => {
    const href = linkToShow();
    link.dataset.href = href;
    try {
      await navigator.clipboard.writeText(href);
      say("the link is copied");
    } catch {
      window.prompt("The link to this show:", href);
    }
  });
  // Share: a link that plays the show with its store in it, whichever store is playing.
  share.addEventListener("click", async () => {
    const href = linkWithStore(store, replaySettings());
    share.dataset.href = href;
    const length = `${href.length.toLocaleString("en-US")} characters`;
    try {
      await navigator.clipboard.writeText(href);
      say(`the link is copied: ${length}`);
    } catch {
      window.prompt(`The link to this show with its store (${length}):`, href);
    }
  });
  // A link that differs only by its store's fragment is not a new page to the browser.
  window.addEventListener("hashchange", (event) => {
    if (/#store=/.test(event.oldURL + event.newURL)) location.reload();
  });
  traceLink.addEventListener("click", () => {
    const lines = session?.trace ?? [];
    const blob = new Blob([lines.map((l) => `${l}\n`).join("")], { type: "application/x-ndjson" });
    traceLink.href = URL.createObjectURL(blob);
  });
  seek.addEventListener("input", () => seekTo(Number(seek.value)));
  for (const event of ["focus", "blur", "resize"]) window.addEventListener(event, event === "resize" ? layOut : updateControls);
  document.addEventListener("fullscreenchange", layOut);

  // The gallery (gallery.html): every reveal and closing, each played on its own from its first
  // refresh, found by a run without pacing that tells where its phases end.
  async function playKind(kind, number) {
    const settings = new URLSearchParams({ seed: "1", [kind]: String(number) });
    if (kind === "closing") settings.set("keys", "12000");
    const marks = [];
    const scout = await start(new URLSearchParams([...settings, ["headless", "1"]]),
                              { onPhase: (mark) => marks.push(mark) });
    await waitFor(() => scout.ended || scout !== show);
    const before = kind === "reveal" ? "ApplyPicturePalette" : "ReadKey";
    const from = marks.find((m) => m.op === before);
    const kindMark = marks.find((m) => m.op === (kind === "reveal" ? "Reveal" : "CloseScreen"));
    if (!from || scout !== show) return;
    session = { phases: [], seen: 0, ended: false, settings, trace: null };
    settings.set("at", String(Math.floor(from.timeUs / scout.refreshUs) + 1));
    const playing = await start(settings, { playThrough: true });
    playing.kind = kindMark?.value;
    playing.from = Number(settings.get("at"));
  }

  // What a test or a curious reader may look at: the show now playing, the link, the trace.
  window.uvraPage = {
    get show() {
      return show;
    },
    link: linkToShow,
    linkWithStore,
    seekTo,
    playKind,
    picture: () => painter.read(), // what the canvas shows, as ImageData
  };
  Object.defineProperty(window, "uvraTrace", { get: () => session?.trace ?? [] });

  // The 2D canvas: the RGBA bytes as they are, 320 x 200, scaled by CSS. Where the browser can
  // hand the canvas over to an OffscreenCanvas, each refresh goes onto that as it comes and the
  // browser's compositor takes the latest at each of its frames by itself: the page asks for no
  // animation frame, so it has no style, layout, paint or commit of its own to do each frame.
  function canvasPainter(canvas) {
    let offscreen = null;
    try {
      offscreen = canvas.transferControlToOffscreen?.() ?? null;
    } catch {
      offscreen = null; // the canvas has a context already
    }
    const context = (offscreen ?? canvas).getContext("2d", { alpha: false });
    return {
      gl: false,
      atOnce: offscreen !== null, // draws each refresh as it comes, not at an animation frame
      resize() {},
      draw(image) {
        context.putImageData(image, 0, 0);
      },
      read: () => context.getImageData(0, 0, kWidth, kHeight),
      clear() {
        context.fillStyle = "#000";
        context.fillRect(0, 0, kWidth, kHeight);
      },
    };
  }

  // WebGL2 with the window's shaders: each refresh goes up as 64,000 indices, the palette's
  // colours and, for the CRT look, their light; the shader looks up, scales and draws the look,
  // its variant by the whole rows of the box each of the picture's scanlines gets.
  // A WebGL2 that draws on the processor (SwiftShader, llvmpipe) costs several times the 2D
  // canvas: it draws only the CRT look asked for by name (look=crt), or with #webgl after the
  // address.
  function glPainter(canvas, shaders) {
    const probe = document.createElement("canvas").getContext("webgl2");
    if (!probe) return null;
    const named = probe.getExtension("WEBGL_debug_renderer_info");
    const renderer = String(probe.getParameter(named ? named.UNMASKED_RENDERER_WEBGL : probe.RENDERER));
    probe.getExtension("WEBGL_lose_context")?.loseContext();
    const software = /swiftshader|llvmpipe|softpipe|software/i.test(renderer);
    if (software && query.get("look") !== "crt" && location.hash !== "#webgl") return null;
    const gl = canvas.getContext("webgl2", { alpha: false, antialias: false, depth: false });
    if (!gl) return null;
    canvas.dataset.renderer = renderer;
    const program = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, shaders.vertex],
                                  [gl.FRAGMENT_SHADER, shaders.fragment]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, `#version 300 es\n${source}`);
      gl.compileShader(shader);
      gl.attachShader(program, shader);
    }
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
    gl.useProgram(program);
    const at = (name) => gl.getUniformLocation(program, name);
    // By unit: indices, palette, its light, a blend's colours and their light (the page has no
    // blends: those stay empty).
    const kinds = [["uIndices", gl.R8UI, gl.RED_INTEGER, gl.UNSIGNED_BYTE, kWidth, kHeight],
                   ["uPalette", gl.RGBA8UI, gl.RGBA_INTEGER, gl.UNSIGNED_BYTE, 256, 1],
                   ["uLight", gl.RGB32F, gl.RGB, gl.FLOAT, 256, 1],
                   ["uColours", gl.RGBA8UI, gl.RGBA_INTEGER, gl.UNSIGNED_BYTE, 1, 1],
                   ["uLightColours", gl.RGB32F, gl.RGB, gl.FLOAT, 1, 1]];
    kinds.forEach(([name, internal, format, type, w, h], unit) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texStorage2D(gl.TEXTURE_2D, 1, internal, w, h);
      gl.uniform1i(at(name), unit);
    });
    const upload = (unit, data) => {
      const [, , format, type, w, h] = kinds[unit];
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, format, type, data);
    };
    gl.bindVertexArray(gl.createVertexArray());
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.uniform1i(at("uSource"), 0);
    const palette = new Uint8Array(256 * 4).fill(255);
    const light = new Float32Array(768);
    let levels = null; // the light of each of the DAC's 64 levels, at the tube's gamma
    let last = null; // the picture last drawn, drawn again when the box changes
    let box = { width: kWidth, height: kHeight }; // the picture's box in device pixels
    let shownVariant;

    // The variant for the box: auto's by whole rows a scanline, crt's never sharp.
    function variantFor(looks, height) {
      if (!looks || looks.asked === "sharp") return null;
      const rows = Math.floor(height / 400);
      const fits = looks.variants.filter((v) => v.fromRows <= rows);
      if (fits.length > 0) return fits[fits.length - 1];
      return looks.asked === "crt" ? looks.variants[0] : null;
    }

    // Sharp, the picture is drawn at its own 320 x 200, which CSS enlarges as it does the 2D
    // canvas; the CRT look at the box's size, each of its pixels drawn.
    function render(looks) {
      const variant = variantFor(looks, box.height);
      const width = variant ? box.width : kWidth;
      const height = variant ? box.height : kHeight;
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      if (variant !== shownVariant) {
        shownVariant = variant;
        if (variant) {
          gl.uniform1i(at("uScanlines"), variant.scanlines);
          gl.uniform1i(at("uMask"), variant.mask);
          for (const name of ["blurWidth", "sigmaDark", "sigmaBright", "maskDark", "slotDark",
                              "beamGain", "maskGain"]) {
            gl.uniform1f(at(`u${name[0].toUpperCase()}${name.slice(1)}`), variant[name]);
          }
        }
      }
      canvas.dataset.look = variant ? variant.name : "sharp";
      gl.viewport(0, 0, width, height);
      gl.uniform4i(at("uRect"), 0, 0, width, height);
      gl.uniform1i(at("uDrawableHeight"), height);
      gl.uniform2i(at("uPrescale"), Math.max(1, Math.ceil(width / kWidth)),
                   Math.max(1, Math.ceil(height / kHeight)));
      gl.uniform1i(at("uLook"), variant ? 1 : 0);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    }

    return {
      gl: true,
      atOnce: false,
      resize(width, height) {
        if (box.width === width && box.height === height) return;
        box = { width, height };
        if (last) render(last.looks);
      },
      draw(image, looks) {
        upload(0, image.indices);
        for (let k = 0; k < 256; k += 1) palette.set(image.palette.subarray(3 * k, 3 * k + 3), 4 * k);
        upload(1, palette);
        if (looks && looks.asked !== "sharp") {
          // An 8-bit colour is its 6-bit level widened: the level is its top six bits.
          levels ??= Float32Array.from({ length: 64 }, (_, l) => (l / 63) ** looks.tubeGamma);
          for (let i = 0; i < 768; i += 1) light[i] = levels[image.palette[i] >> 2];
          upload(2, light);
        }
        last = { looks };
        render(looks);
      },
      // The picture drawn again and read back, rows from the top.
      read() {
        const { width, height } = canvas;
        const data = new Uint8ClampedArray(width * height * 4);
        if (last) render(last.looks);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, data);
        const flipped = new Uint8ClampedArray(data.length);
        for (let y = 0; y < height; y += 1) {
          flipped.set(data.subarray((height - 1 - y) * width * 4, (height - y) * width * 4), y * width * 4);
        }
        return new ImageData(flipped, width, height);
      },
      clear() {
        gl.clearColor(0, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
      },
    };
  }

  // The page's first moments: the player plays at once; the embed, and every page where the
  // browser asks for reduced motion, show the show's poster (a frame the build took of it) with
  // one Play button and wait for it; the gallery shows the poster until a kind is chosen.
  function showPoster(withPlay) {
    // A store of the link's own shows pictures of its own: no poster of the shipped ones then.
    poster.hidden = /(^|[?&#])store=/.test(location.search + location.hash);
    if (!poster.hidden) poster.src = "posters/show.png";
    playButton.hidden = !withPlay;
    updateControls();
  }

  function hidePoster() {
    poster.hidden = true;
    playButton.hidden = true;
  }

  // The code that puts this show in another page: embed.html beside this page, with this page's
  // parameters and store, in a frame of 640 x 480 that may go fullscreen.
  function embedCode() {
    const url = new URL(`embed.html${location.search}${location.hash}`, location.href);
    const src = url.href.replaceAll("&", "&amp;").replaceAll('"', "&quot;");
    return `<iframe src="${src}" width="640" height="480" allow="fullscreen" style="border: 0" title="KALMORIAN UVRA"></iframe>`;
  }

  playButton.addEventListener("click", () => play());
  embedButton.addEventListener("click", async () => {
    snippet.hidden = !snippet.hidden;
    layOut();
    if (snippet.hidden) return;
    snippet.value = embedCode();
    snippet.select();
    try {
      await navigator.clipboard.writeText(snippet.value);
      say("the code is copied");
    } catch {
      say("copy the code below");
    }
  });

  layOut();
  if (gallery) {
    showPoster(false);
  } else if (pageName === "embed" || matchMedia("(prefers-reduced-motion: reduce)").matches) {
    showPoster(true);
  } else {
    play();
  }
})();
