// Plays the browser build in a headless browser and judges the canvas by its pixels.
//
//   node web_e2e.js URL PLAN_DIR SHOTS_DIR
//
// PLAN_DIR holds plan.json and the expected frames that plan.py composed from Data. The plan is
// a list of cases, each played in a fresh tab: the whole game with the mouse, the scales, touch,
// a sandboxed frame, offline. Each step either passes or stops the run with a message naming it
// and the pixel it expected. ORVANDEL_BROWSER=firefox plays the cases that Firefox's headless
// mode can drive (over WebDriver BiDi) and names the ones it skips; the default is Chromium.
// ORVANDEL_WEB_CASE=TEXT plays only the cases whose name holds TEXT.
"use strict";

const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

const FRAME_TIMEOUT = 5000;
const LOAD_TIMEOUT = 60000;
const STEP_PAUSE = 12;   // ms between pointer steps: about one game frame each
const TOUCH_PAUSE = 12;  // ms between finger moves: about one game frame each
const WINDOW = { width: 1280, height: 960 };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const firefox = process.env.ORVANDEL_BROWSER === "firefox";
// What each browser's automation offers; a case that needs more is skipped, by name.
// Firefox's headless mode, driven over BiDi, reports the motion under Pointer Lock as the
// distance from where the lock began, not from the last event, and has no sound device (its
// AudioContext never runs); puppeteer offers no touch emulation or offline mode for it there.
const offers = firefox ? new Set(["mouse", "frame"]) : new Set(["mouse", "lock", "touch", "offline", "frame"]);

async function launch() {
  if (firefox) {
    return puppeteer.launch({
      browser: "firefox",
      executablePath: process.env.ORVANDEL_FIREFOX || "/usr/bin/firefox-esr",
      headless: true,
      defaultViewport: WINDOW,
      extraPrefsFirefox: { "media.autoplay.default": 0, "media.volume_scale": "0.0" },
    });
  }
  const args = ["--headless=new", "--mute-audio", "--autoplay-policy=user-gesture-required", `--window-size=${WINDOW.width},${WINDOW.height}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");   // root has no sandbox
  return puppeteer.launch({
    executablePath: process.env.ORVANDEL_CHROMIUM || "/usr/bin/chromium",
    headless: "new",
    args,
    defaultViewport: WINDOW,
  });
}

// Waits in the page until the canvas equals the expected frame on every known pixel.
async function expectFrame(ctx, planDir, name, what, timeout) {
  const rgb = fs.readFileSync(path.join(planDir, name + ".rgb")).toString("base64");
  const known = fs.readFileSync(path.join(planDir, name + ".known")).toString("base64");
  const result = await ctx.evaluate(async (rgb64, known64, timeout) => {
    const decode = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
    const rgb = decode(rgb64);
    const known = decode(known64);
    const started = performance.now();
    let last = null;
    for (;;) {
      const canvas = window.Module && Module.canvas;
      let bad = 0;
      let first = null;
      if (canvas) {
        const px = canvas.getContext("2d").getImageData(0, 0, 640, 480).data;
        for (let i = 0; i < known.length; i++) {
          if (!known[i]) continue;
          if (px[4 * i] !== rgb[3 * i] || px[4 * i + 1] !== rgb[3 * i + 1] || px[4 * i + 2] !== rgb[3 * i + 2]) {
            if (first === null) {
              first = { x: i % 640, y: Math.floor(i / 640), got: [px[4 * i], px[4 * i + 1], px[4 * i + 2]],
                        want: [rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]] };
            }
            bad++;
          }
        }
      } else {
        bad = known.length;
        first = { x: 0, y: 0, got: "no canvas", want: "" };
      }
      if (bad === 0) return { ok: true };
      last = { bad, first };
      if (performance.now() - started > timeout) return { ok: false, last };
      await new Promise((r) => setTimeout(r, 15));
    }
  }, rgb, known, timeout);
  if (!result.ok) {
    const f = result.last.first;
    throw new Error(`${what}: ${result.last.bad} pixels differ from ${name}; first at (${f.x}, ${f.y}): ` +
                    `got rgb(${f.got}) expected rgb(${f.want})`);
  }
}

// Polls fn in the page until it returns something truthy.
async function until(ctx, what, fn, arg, timeout = FRAME_TIMEOUT) {
  const deadline = Date.now() + timeout;
  let got;
  for (;;) {
    got = await ctx.evaluate(fn, arg);
    if (got && got.ok) return got;
    if (Date.now() > deadline) throw new Error(`${what}: ${JSON.stringify(got)}`);
    await sleep(20);
  }
}

class Run {
  constructor(browser, url, planDir, shots, log, errors) {
    Object.assign(this, { browser, url, planDir, shots, log, errors });
    this.passed = 0;
    this.started = Date.now();
    this.page = null;
  }

  async open(c) {
    if (this.page) await this.page.close();
    const page = await this.browser.newPage();
    this.page = page;
    page.on("console", (m) => this.log.write(m.text() + "\n"));
    page.on("pageerror", (e) => { this.errors.push(e.message); this.log.write("pageerror: " + (e.stack || e) + "\n"); });
    const v = c.viewport || {};
    await page.setViewport({ width: v.width || WINDOW.width, height: v.height || WINDOW.height,
                             hasTouch: !!v.touch, isMobile: !!v.touch, deviceScaleFactor: 1 });
    this.cdp = firefox ? null : await page.createCDPSession();
    if (c.refuse_lock) {
      // a phone whose browser has no pointer lock to give: every request counted and refused
      await page.evaluateOnNewDocument(() => {
        window.orvandelLockRequests = 0;
        Element.prototype.requestPointerLock = function () {
          window.orvandelLockRequests++;
          setTimeout(() => document.dispatchEvent(new Event("pointerlockerror")), 0);
          return Promise.reject(new DOMException("no pointer lock here", "NotSupportedError"));
        };
      });
    }
    this.frameOffset = { x: 0, y: 0 };
    if (c.frame) {
      // the page inside a frame with the sandbox a site embeds it with
      await page.goto(new URL("__frame.html?sandbox=" + encodeURIComponent(c.frame), this.url).href);
      const handle = await page.waitForSelector("#game");
      this.ctx = await handle.contentFrame();
      await this.ctx.waitForSelector("#veil-text", { timeout: LOAD_TIMEOUT });
      this.frameOffset = await page.evaluate(() => {
        const b = document.getElementById("game").getBoundingClientRect();
        return { x: b.left, y: b.top };
      });
    } else {
      await page.goto(c.fragment ? this.url + "#" + c.fragment : this.url);
      this.ctx = page.mainFrame();
    }
    this.soundSeen = 0;
    this.fingers = 0;
  }

  async origin() {
    const r = await this.ctx.evaluate(() => {
      const b = Module.canvas.getBoundingClientRect();
      return { x: b.left, y: b.top, scale: b.width / Module.canvas.width };
    });
    this.ox = r.x + this.frameOffset.x;
    this.oy = r.y + this.frameOffset.y;
    this.scale = r.scale;
  }

  // A page position inside canvas pixel (x, y), wherever and at whatever scale the canvas is
  // shown: the first whole CSS pixel inside it (a browser may round what it is sent), or its
  // centre when the pixel is smaller than one.
  at(x, y) {
    const inside = (o, v) => {
      const first = Math.ceil(o + v * this.scale);
      return first < o + (v + 1) * this.scale ? first : o + (v + 0.5) * this.scale;
    };
    return [inside(this.ox, x), inside(this.oy, y)];
  }

  async to(x, y) {
    await this.page.mouse.move(...this.at(x, y));
    await sleep(STEP_PAUSE);
  }

  async veilShown(text) {
    return until(this.ctx, `the veil saying "${text}"`, (text) => {
      const v = document.getElementById("veil");
      const t = document.getElementById("veil-text").textContent;
      return { ok: !v.hidden && t === text, hidden: v.hidden, text: t };
    }, text, LOAD_TIMEOUT);
  }

  async firstClick(s) {
    await this.veilShown(s.text || "Click to start");
    await this.origin();
    if (s.tap) {
      await this.touch("touchStart", [this.at(320, 240)]);
      await this.touch("touchEnd", []);
    } else {
      await this.to(320, 240);
      await this.page.mouse.click(...this.at(320, 240));
    }
    await until(this.ctx, "the veil gone after the first click", () => ({ ok: document.getElementById("veil").hidden }));
    // a trace of the pointer as the page saw it, printed when a step fails
    await this.ctx.evaluate(() => {
      window.pointerTrace = [];
      ["mousemove", "mousedown", "mouseup"].forEach((type) => document.addEventListener(type, (e) => {
        window.pointerTrace.push([type, Math.round(e.timeStamp), e.clientX, e.clientY, e.movementX, e.movementY,
                                  document.pointerLockElement !== null]);
        if (window.pointerTrace.length > 40) window.pointerTrace.shift();
      }, true));
    });
  }

  // Touch through the DevTools protocol: only touch events, no mouse events.
  async touch(type, points) {
    await this.cdp.send("Input.dispatchTouchEvent", {
      type, touchPoints: points.map(([x, y], i) => ({ x: Math.round(x), y: Math.round(y), id: i })) });
    await sleep(TOUCH_PAUSE);
  }

  async display(s) {
    const got = await until(this.ctx, s.what, (s) => {
      const b = Module.canvas.getBoundingClientRect();
      const vw = document.documentElement.clientWidth;
      const vh = document.documentElement.clientHeight;
      const full = document.fullscreenElement === document.getElementById("stage");
      const centred = Math.abs(b.left - (vw - b.width) / 2) <= 1 && Math.abs(b.top - (vh - b.height) / 2) <= 1;
      const scale = b.width / 640;
      if (s.scale === "fit") {   // the rule itself, for a screen whose size the test does not choose
        const largest = Math.min(vw / 640, vh / 480);
        const whole = Math.floor(largest);
        s.scale = whole >= 1 && whole >= largest * 7 / 8 ? whole : Math.floor(640 * largest) / 640;
      }
      const hint = !document.getElementById("hint").hidden;
      const ok = full === !!s.full && centred && Math.abs(scale - s.scale) < 1e-6 &&
                 Math.abs(b.height - 480 * s.scale) < 1 && (s.hint === undefined || hint === s.hint);
      return { ok, full, scale, w: b.width, h: b.height, x: b.left, y: b.top, vw, vh, hint,
               rendering: getComputedStyle(Module.canvas).imageRendering };
    }, s);
    if (got.scale !== Math.floor(got.scale) && !/pixelated|crisp/.test(got.rendering)) {
      throw new Error(`${s.what}: a fractional scale drawn ${got.rendering}`);
    }
    await this.origin();
  }

  async sound(step) {
    const deadline = Date.now() + FRAME_TIMEOUT;
    for (;;) {
      const log = await this.ctx.evaluate(() => Module.orvandelSoundLog || []);
      for (let i = this.soundSeen; i < log.length; i++) {
        if (log[i].call === step.call && (step.file === null || log[i].file === step.file)) {
          if (step.call === "theme" && log[i].found !== step.found) {
            throw new Error(`${step.what}: ${step.file} ${log[i].found ? "found" : "not found"} in the page's files`);
          }
          this.soundSeen = i + 1;
          return;
        }
      }
      if (Date.now() > deadline) {
        throw new Error(`${step.what}: no ${step.call} ${step.file || ""} among the sound calls ` +
                        JSON.stringify(log.slice(this.soundSeen).map((e) => [e.call, e.file])));
      }
      await sleep(20);
    }
  }

  async cursor(step) {
    return until(this.ctx, step.what, (step) => {
      const cursor = Module.canvas.style.cursor;
      const locked = document.pointerLockElement === Module.canvas;
      const hidden = cursor === "none" && locked;
      const shown = cursor !== "none" && !locked;
      return { ok: step.shown ? shown : hidden, cursor, locked };
    }, step);
  }

  async step(s) {
    const page = this.page;
    switch (s.do) {
      case "expect":
        return expectFrame(this.ctx, this.planDir, s.frame, s.what, s.slow ? LOAD_TIMEOUT : FRAME_TIMEOUT);
      case "sound":
        return this.sound(s);
      case "cursor":
        return this.cursor(s);
      case "click":
        await this.to(s.x, s.y);
        await page.mouse.down();
        await sleep(STEP_PAUSE);
        await page.mouse.up();
        return sleep(STEP_PAUSE);
      case "press":
        await this.to(s.x, s.y);
        await page.mouse.down();
        return sleep(STEP_PAUSE);
      case "release":
        await this.to(s.x, s.y);
        await page.mouse.up();
        return sleep(STEP_PAUSE);
      case "glide":
        for (const [x, y] of s.points) await this.to(x, y);
        return undefined;
      case "key":
        await page.keyboard.press(s.key);
        return sleep(STEP_PAUSE);
      case "tap":   // one finger on canvas pixel (x, y), or at a page position
        await this.touch("touchStart", [s.page || this.at(s.x, s.y)]);
        await this.touch("touchEnd", []);
        return sleep(STEP_PAUSE);
      case "touch":   // one raw touch event: every finger now on the glass
        return this.touch(s.type, s.points);
      case "drag": {   // one finger from a page position by CSS-pixel moves; more fingers held meanwhile
        let [x, y] = s.at;
        const others = s.others || [];
        await this.touch("touchStart", [[x, y], ...others]);
        for (const [dx, dy] of s.moves) {
          x += dx;
          y += dy;
          await this.touch("touchMove", [[x, y], ...others]);
        }
        await this.touch("touchEnd", others);
        if (others.length) await this.touch("touchEnd", []);
        return undefined;
      }
      case "shot": {
        const file = path.join(this.shots, s.name + ".png");
        if (s.page) return page.screenshot({ path: file });
        const end = await this.ctx.$eval("#end", (e) => !e.hidden);
        const element = await this.ctx.$(end ? "#stage" : "#canvas");
        return element.screenshot({ path: file });
      }
      case "display":
        return this.display(s);
      case "viewport":
        await page.setViewport({ width: s.width, height: s.height, hasTouch: !!s.touch, isMobile: !!s.touch,
                                 deviceScaleFactor: 1 });
        return undefined;
      case "button": {   // a button of the page itself, clicked as the player would
        const b = await this.ctx.$eval(s.id, (e) => { const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; });
        await page.mouse.click(b[0] + this.frameOffset.x, b[1] + this.frameOffset.y);
        return sleep(STEP_PAUSE);
      }
      case "unlock":   // as the browser does on its own Esc, or when the page loses focus
        await this.cursor({ shown: false, what: "the pointer lock before it is ended" });
        return this.ctx.evaluate(() => document.exitPointerLock());
      case "veil":
        if (s.text === null) {
          return until(this.ctx, s.what, () => ({ ok: document.getElementById("veil").hidden }));
        }
        return this.veilShown(s.text);
      case "veil-click":   // the veil over the canvas clicked at canvas pixel (x, y)
        await this.to(s.x, s.y);
        await page.mouse.click(...this.at(s.x, s.y));
        return sleep(STEP_PAUSE);
      case "notice":   // the page's notice matching a pattern, or saying exactly a text
        return until(this.ctx, s.what, (s) => {
          const n = document.getElementById("notice");
          const said = s.text !== undefined ? n.textContent === s.text : new RegExp(s.pattern).test(n.textContent);
          return { ok: !n.hidden && said, text: n.textContent, hidden: n.hidden };
        }, s);
      case "goto":   // the page loaded afresh in this tab, with a fragment
        await page.goto("about:blank");
        await page.goto(this.url + "#" + s.fragment);
        this.soundSeen = 0;
        return undefined;
      case "audio": {
        await until(this.ctx, s.what, (state) => {
          const a = Module.orvandelAudio;
          return { ok: a && a.context.state === state, state: a && a.context.state };
        }, s.state);
        if (s.theme) {
          // the browser decodes the MP3 theme and loops it
          await until(this.ctx, s.what + ": the theme", () => {
            const theme = Module.orvandelAudio.theme;
            return { ok: !!(theme && theme.loop && theme.buffer && theme.buffer.duration > 1) };
          });
        }
        return undefined;
      }
      case "hide-tab": {   // another tab in front, then this one again
        const other = await this.browser.newPage();
        await other.bringToFront();
        await until(this.ctx, "the page hidden behind another tab", () => ({ ok: document.hidden }));
        await this.step({ do: "audio", state: "suspended", what: "the sound sleeps while the tab is hidden" });
        await other.close();
        await page.bringToFront();
        await until(this.ctx, "the page shown again", () => ({ ok: !document.hidden }));
        return this.step({ do: "audio", state: "running", what: "the sound goes on when the tab is shown" });
      }
      case "loaded":
        await this.veilShown(s.text || "Click to start");
        return until(this.ctx, s.what, () => ({
          ok: document.getElementById("loading").hidden && document.getElementById("loading-bar").style.width === "100%" &&
              Module.orvandelStats.dataBytes > Module.FS.stat("/Data/bcMenu.bmp").size,
          bar: document.getElementById("loading-bar").style.width, bytes: Module.orvandelStats.dataBytes }));
      case "start":
        return this.firstClick(s);
      case "damage":   // files missing or garbage in the page's file system, before the next game starts
        await page.evaluateOnNewDocument((remove, garbage) => {
          window.orvandelBeforeMain = (Module) => {
            remove.forEach((f) => Module.FS.unlink(f));
            garbage.forEach((f) => Module.FS.writeFile(f, "not what the name says\n".repeat(40)));
          };
        }, s.remove, s.garbage);
        return undefined;
      case "files":   // level files in the page's file system: their text, or null for none
        return until(this.ctx, s.what, (files) => {
          const got = {};
          let ok = true;
          for (const name of Object.keys(files)) {
            got[name] = Module.FS.analyzePath(name).exists ? Module.FS.readFile(name, { encoding: "utf8" }) : null;
            if (got[name] !== files[name]) ok = false;
          }
          return { ok, got };
        }, s.files);
      case "day": {   // the page's maze of the day: put in place in this page, its link in the address bar
        await this.ctx.evaluate(() => { window.orvandelSamePage = true; });
        await this.origin();
        await this.step({ do: "button", id: "#day-button" });
        return until(this.ctx, s.what, (hash) => ({
          ok: window.orvandelSamePage === true && window.location.hash === hash && document.getElementById("veil").hidden,
          same: window.orvandelSamePage === true, hash: window.location.hash, veil: !document.getElementById("veil").hidden }),
        s.hash);
      }
      case "tab-enter": {   // a fresh page by the keyboard alone: the first Tab stop, then Enter
        await page.keyboard.press("Tab");
        await until(this.ctx, "the first Tab stop is the veil", () => ({
          ok: document.activeElement === document.getElementById("veil"),
          focused: document.activeElement && (document.activeElement.id || document.activeElement.tagName) }));
        await page.keyboard.press("Enter");
        await this.origin();
        return until(this.ctx, "Enter on the veil starts the page", () => ({ ok: document.getElementById("veil").hidden }));
      }
      case "names": {   // what a screen reader and a link preview find
        return until(this.ctx, s.what, (title) => {
          const nameOf = (e) => (e.getAttribute("aria-label") || e.textContent || "").trim();
          const unnamed = [...document.querySelectorAll("button, canvas, [role=button]")].filter((e) => !nameOf(e))
            .map((e) => e.id);
          const og = document.querySelector('meta[property="og:image"]');
          const absolute = !og || /^https?:\/\/[^/]+\/.*og-image\.png$/.test(og.content);
          return { ok: unnamed.length === 0 && absolute && document.title === title,
                   unnamed, og: og && og.content, title: document.title };
        }, s.title);
      }
      case "corner-apart":   // the page's corner buttons off the picture
        return until(this.ctx, s.what, () => {
          const c = Module.canvas.getBoundingClientRect();
          const over = [...document.querySelectorAll("#corner button")].filter((e) => !e.hidden).map((e) => {
            const b = e.getBoundingClientRect();
            return b.right > c.left && b.left < c.right && b.bottom > c.top && b.top < c.bottom ? e.id : null;
          }).filter((id) => id);
          return { ok: over.length === 0, over, canvas: [c.left, c.top, c.width, c.height] };
        });
      case "end": {
        await this.ctx.waitForSelector("#end:not([hidden])", { timeout: FRAME_TIMEOUT });
        const status = await this.ctx.evaluate(() => Module.orvandelStats.exitStatus);
        if (status !== 1) throw new Error(`${s.what}: exit status ${status}, expected 1`);
        return until(this.ctx, `${s.what}: the sound stops`, () => ({
          ok: Module.orvandelAudio && Module.orvandelAudio.context.state === "closed" }));
      }
      case "again":
        await Promise.all([page.waitForNavigation(), this.step({ do: "button", id: "#again-button" })]);
        this.soundSeen = 0;
        return undefined;
      case "offline": {   // the service worker has kept the site; the network goes away; reload
        await until(this.ctx, "the service worker controls the page and has kept the site", async () => {
          const reg = await navigator.serviceWorker.getRegistration();
          const kept = await caches.open("orvandel-site").then((c) => c.keys()).catch(() => []);
          return { ok: !!(reg && reg.active && kept.length >= 8), active: !!(reg && reg.active), kept: kept.length };
        }, null, 30000);
        await page.setOfflineMode(s.on);
        if (s.on) await page.reload();
        this.soundSeen = 0;
        return undefined;
      }
      case "leave-shown":
        return until(this.ctx, s.what, (shown) => {
          const b = document.getElementById("leave-button");
          return { ok: b.hidden === !shown && (!shown || b.getBoundingClientRect().width > 0), hidden: b.hidden };
        }, s.shown);
      case "leave-place":   // where the touch player's way out is: beside the picture, or on its top row's middle
        return until(this.ctx, s.what, (where) => {
          const c = Module.canvas.getBoundingClientRect();
          const b = document.getElementById("leave-button").getBoundingClientRect();
          const row = c.height * 40 / 480;
          const apart = b.right <= c.left || b.left >= c.right || b.bottom <= c.top || b.top >= c.bottom;
          const onTopRow = b.left >= c.left && b.right <= c.right && b.top >= c.top - 0.5 && b.bottom <= c.top + row + 0.5 &&
                           Math.abs((b.left + b.right) / 2 - (c.left + c.right) / 2) <= 1;
          const big = b.width >= 44 && b.height >= Math.min(44, row) - 0.5;
          return { ok: big && (where === "beside" ? apart : onTopRow), button: [b.left, b.top, b.width, b.height],
                   canvas: [c.left, c.top, c.width, c.height] };
        }, s.where);
      case "leave": {   // the touch player's way out, tapped
        await this.step({ do: "leave-shown", shown: true, what: "the way out of the level is there" });
        const b = await this.ctx.$eval("#leave-button", (e) => { const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; });
        await this.touch("touchStart", [b]);
        await this.touch("touchEnd", []);
        return sleep(STEP_PAUSE);
      }
      case "lock-asked":   // how often the page asked a lock-refusing browser for the lock
        return until(this.ctx, s.what, (count) => ({ ok: window.orvandelLockRequests === count,
                                                     asked: window.orvandelLockRequests }), s.count);
      case "first-visit": {   // a browser that never saw the site: its download against the files it holds
        const context = await this.browser.createBrowserContext();
        try {
          const fresh = await context.newPage();
          const stats = new URL("__stats", this.url).href;
          await fresh.goto(stats + "?reset");
          await fresh.goto(this.url);
          await until(fresh.mainFrame(), "the first visit loaded and kept by the service worker", async () => {
            const reg = await navigator.serviceWorker.getRegistration();
            const kept = await caches.open("orvandel-site").then((c) => c.keys()).catch(() => []);
            return { ok: !!(reg && reg.active) && kept.length >= 8 && window.Module && Module.orvandelStats.firstFrame !== null,
                     kept: kept.length };
          }, null, LOAD_TIMEOUT);
          await sleep(500);   // anything still on its way
          const sent = await (await fetch(stats)).json();
          let distinct = 0;
          for (const sizes of Object.values(sent.paths)) distinct += Math.max(...sizes);
          const twice = Object.entries(sent.paths).filter(([, sizes]) => sizes.length > 1).map(([p]) => p);
          if (sent.bytes > s.most * distinct) {
            throw new Error(`${s.what}: ${sent.bytes} bytes sent for ${distinct} bytes of distinct files; fetched again: ${twice.join(" ")}`);
          }
          this.log.write(`first visit: ${sent.bytes} bytes, ${distinct} distinct, again: ${twice.join(" ")}\n`);
        } finally {
          await context.close();
        }
        return undefined;
      }
      case "ok":
        this.passed++;
        console.log(`ok ${this.passed} - ${s.what} (${((Date.now() - this.started) / 1000).toFixed(1)} s)`);
        return undefined;
      default:
        throw new Error("unknown step " + s.do);
    }
  }
}

async function main() {
  const [url, planDir, shots] = process.argv.slice(2);
  if (!shots) {
    console.error("usage: node web_e2e.js URL PLAN_DIR SHOTS_DIR");
    process.exit(2);
  }
  fs.mkdirSync(shots, { recursive: true });
  const plan = JSON.parse(fs.readFileSync(path.join(planDir, "plan.json"), "utf8"));
  const browser = await launch();
  const log = fs.createWriteStream(path.join(shots, firefox ? "console-firefox.log" : "console.log"));
  const errors = [];
  const run = new Run(browser, url, planDir, shots, log, errors);
  const skipped = [];
  try {
    for (const c of plan.cases) {
      if (process.env.ORVANDEL_WEB_CASE && !c.name.includes(process.env.ORVANDEL_WEB_CASE)) continue;
      const missing = (c.needs || []).filter((n) => !offers.has(n));
      if (missing.length) {
        skipped.push(`${c.name} (needs ${missing.join(", ")})`);
        continue;
      }
      run.caseName = c.name;
      await run.open(c);
      for (const s of c.steps) {
        if ((firefox && s.chromium) || (s.lock && !offers.has("lock"))) continue;
        await run.step(s);
        if (errors.length) throw new Error("the page threw: " + errors.join("; "));
      }
    }
    skipped.forEach((s) => console.log(`# skipped in ${firefox ? "Firefox" : "Chromium"}: ${s}`));
    console.log(`web e2e: ${run.passed} passed, 0 failed`);
  } catch (e) {
    console.log(`not ok - ${run.caseName}: ${e.message}`);
    if (run.page) {
      try {
        const trace = await run.ctx.evaluate(() => window.pointerTrace || []);
        trace.forEach((t) => console.log("# " + t.join(" ")));
      } catch (ignored) {}
      try { await run.page.screenshot({ path: path.join(shots, "failure.png") }); } catch (ignored) {}
    }
    console.log(`web e2e: ${run.passed} passed, 1 failed`);
    process.exitCode = 1;
  } finally {
    log.end();
    await browser.close();
  }
}

main();
