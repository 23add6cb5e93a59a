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

const { spawn, spawnSync } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const FRAME_TIMEOUT = 5000;
const LOAD_TIMEOUT = 60000;
const STEP_PAUSE = 12;   // ms between pointer steps: about one game frame each
const TOUCH_PAUSE = 12;  // ms between finger moves: about one game frame each
const WINDOW = { width: 1280, height: 1024 };   // 5:4: the picture at 2x under the buttons' band

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const firefox = process.env.ORVANDEL_BROWSER === "firefox";
// Firefox's words for a service worker's fetch that failed under the page's request.
const SW_BROKE_OFF = /^Failed to load ‘[^’]*’\. A ServiceWorker intercepted the request and encountered an unexpected error\.$/;
// What each browser's automation offers; a case that needs more is skipped, by name.
// Firefox's headless mode, driven over BiDi, reports the motion under Pointer Lock as the
// distance from where the lock began, not from the last event, and has no sound device (its
// AudioContext never runs); puppeteer offers no touch emulation or offline mode for it there.
const offers = firefox ? new Set(["mouse", "frame"]) : new Set(["mouse", "lock", "touch", "offline", "frame", "hold"]);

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

// -- a plain static host: python3 -m http.server, which sends no Cache-Control at all ---------------
// Two builds of the site: A, the site under test, and B, made from the same parts with one
// page file changed, by the same step that makes every site (cmake/web_site_finish.cmake).
const DAY = 24 * 3600 * 1000;

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => { const { port } = probe.address(); probe.close(() => resolve(port)); });
  });
}

function siteFiles(dir) {
  return fs.readdirSync(dir).filter((f) => !/\.(gz|br)$/.test(f));
}

// A copy of a site's files (no precompressed ones: this host sends none), dated `age` ms back.
function placeSite(from, to, age) {
  for (const f of fs.readdirSync(to)) fs.rmSync(path.join(to, f), { recursive: true });
  const when = new Date(Date.now() - age);
  for (const f of siteFiles(from)) {
    fs.copyFileSync(path.join(from, f), path.join(to, f));
    fs.utimesSync(path.join(to, f), when, when);
  }
}

async function plainHost(siteA) {
  const parts = process.env.ORVANDEL_WEB_PARTS;
  if (!parts) throw new Error("ORVANDEL_WEB_PARTS names no parts folder (run_web.sh sets it)");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "orvandel-host-"));
  const partsB = path.join(dir, "parts-b");
  const siteB = path.join(dir, "site-b");
  const live = path.join(dir, "live");
  fs.cpSync(parts, partsB, { recursive: true });
  fs.appendFileSync(path.join(partsB, "page.js"), '\nwindow.orvandelVariant = "B";\n');
  const made = spawnSync("cmake", [`-DPARTS=${partsB}`, `-DSITE=${siteB}`,
                                   "-P", path.join(__dirname, "..", "..", "cmake", "web_site_finish.cmake")],
                         { encoding: "utf8" });
  if (made.status !== 0) throw new Error("making build B failed: " + made.stderr);
  for (const icon of siteFiles(siteA).filter((f) => /^icon-/.test(f))) fs.copyFileSync(path.join(siteA, icon), path.join(siteB, icon));
  fs.mkdirSync(live);
  placeSite(siteA, live, 8 * DAY);
  const port = await freePort();
  const url = `http://127.0.0.1:${port}/index.html`;
  const start = async () => {
    const child = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", live],
                        { stdio: "ignore" });
    for (let i = 0; ; i++) {
      try {
        if ((await fetch(url, { method: "HEAD" })).ok) break;
      } catch (e) {
        if (i > 100) throw new Error("python3 -m http.server did not start");
      }
      await sleep(50);
    }
    return child;
  };
  const child = await start();
  const build = (site) => /data-build="([0-9a-f]+)"/.exec(fs.readFileSync(path.join(site, "index.html"), "utf8"))[1];
  return {
    url, dir, child, live, start,
    builds: { A: { site: siteA, id: build(siteA), files: siteFiles(siteA) }, B: { site: siteB, id: build(siteB), files: siteFiles(siteB) } },
    swap(to) { placeSite(this.builds[to].site, live, 7 * DAY); },
    stop() {
      if (this.child) this.child.kill();
      this.child = null;
    },
    remove() {
      this.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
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
    if (this.host) this.host.remove();
    this.host = null;
    this.caseUrl = this.url;
    if (c.host === "plain") {
      this.host = await plainHost(process.env.ORVANDEL_WEB_SITE);
      this.caseUrl = this.host.url;
    }
    if (this.context) await this.context.close();
    this.context = null;
    if (c.hold) this.context = await this.browser.createBrowserContext();   // no service worker of earlier cases
    const page = await (this.context || this.browser).newPage();
    this.page = page;
    this.held = [];
    if (c.hold) {
      // the requests for files whose names match c.hold wait until a "release" step
      const pattern = new RegExp(c.hold);
      await page.setRequestInterception(true);
      page.on("request", (r) => { if (pattern.test(r.url())) this.held.push(r); else r.continue(); });
    }
    page.on("console", (m) => this.log.write(m.text() + "\n"));
    page.on("pageerror", (e) => {
      // Firefox reports a service worker's fetch that broke off as the page's error even when a
      // second fetch answered the page; whether the page then has its files is what the steps
      // check, so this one line is logged and not taken as the page's failure.
      if (firefox && SW_BROKE_OFF.test(e.message)) {
        this.log.write("service worker fetch broke off (Firefox): " + e.message + "\n");
        return;
      }
      this.errors.push(e.message);
      this.log.write("pageerror: " + (e.stack || e) + "\n");
    });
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
      await page.goto(c.fragment ? this.caseUrl + "#" + c.fragment : this.caseUrl);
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
      const stage = document.getElementById("stage");
      const full = document.fullscreenElement === stage;
      // centred below the buttons' band, where the page left one along the top
      const band = parseFloat(getComputedStyle(stage).paddingTop) || 0;
      const centred = Math.abs(b.left - (vw - b.width) / 2) <= 1 && Math.abs(b.top - band - (vh - band - b.height) / 2) <= 1;
      const scale = b.width / 640;
      if (s.scale === "fit") {   // the rule itself, for a screen whose size the test does not choose
        const largest = Math.min(vw / 640, (vh - band) / 480);
        const whole = Math.floor(largest);
        s.scale = whole >= 1 && whole >= largest * 7 / 8 ? whole : Math.floor(640 * largest) / 640;
      }
      const hint = !document.getElementById("hint").hidden;
      const ok = full === !!s.full && centred && Math.abs(scale - s.scale) < 1e-6 &&
                 Math.abs(b.height - 480 * s.scale) < 1 && (s.hint === undefined || hint === s.hint) &&
                 (s.band === undefined || (band > 0) === s.band);
      return { ok, full, scale, w: b.width, h: b.height, x: b.left, y: b.top, vw, vh, hint, band,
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
          if (step.call === "theme" && log[i].found === undefined) break;   // read once the Data is all there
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
        await page.goto(this.caseUrl + "#" + s.fragment);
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
      case "held":   // the page has asked for the held files and has them not
        for (const deadline = Date.now() + LOAD_TIMEOUT; this.held.length === 0; await sleep(20)) {
          if (Date.now() > deadline) throw new Error(`${s.what}: never asked for`);
        }
        return until(this.ctx, s.what, () => ({ ok: Module.orvandelStats.restReady === null }));
      case "early-click": {   // the veil clicked while the rest of the Data is held: the game waits for it
        await this.veilShown("Click to start");
        await this.origin();
        await this.page.mouse.click(...this.at(320, 240));
        return until(this.ctx, s.what, () => {
          const log = Module.orvandelSoundLog || [];
          const theme = log.filter((e) => e.call === "theme");
          const veil = document.getElementById("veil");
          return { ok: !veil.hidden && /^Loading… \d+ %$/.test(document.getElementById("veil-text").textContent) &&
                       theme.length === 1 && theme[0].found === undefined,
                   veil: document.getElementById("veil-text").textContent, theme };
        });
      }
      case "release-held":
        this.held.splice(0).forEach((r) => r.continue());
        return until(this.ctx, "the veil gone once the rest of the Data is there", () => ({
          ok: document.getElementById("veil").hidden && Module.orvandelStats.restReady !== null }), null, LOAD_TIMEOUT);
      case "damage":   // files missing or garbage in the page's file system, before the next game starts
        // done as the first files are in place and again when the rest has come
        await page.evaluateOnNewDocument((remove, garbage) => {
          window.orvandelBeforeMain = window.orvandelAfterData = (Module) => {
            remove.forEach((f) => { if (Module.FS.analyzePath(f).exists) Module.FS.unlink(f); });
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
      case "apart": {   // no button of the page over the picture: the corner's, the notice of a new version, Leave
        if (s.update) {   // the notice of a new version shown, as when the host has another build
          await this.ctx.evaluate(() => {
            document.getElementById("update-button").hidden = false;
            window.dispatchEvent(new Event("resize"));
          });
        }
        return until(this.ctx, s.what, (need) => {
          const c = Module.canvas.getBoundingClientRect();
          const shown = [...document.querySelectorAll("#stage button")].filter((e) => !e.hidden && e.getBoundingClientRect().width > 0);
          const over = shown.map((e) => {
            const b = e.getBoundingClientRect();
            return b.right > c.left && b.left < c.right && b.bottom > c.top && b.top < c.bottom ? e.id : null;
          }).filter((id) => id);
          const ids = shown.map((e) => e.id);
          const missing = need.filter((id) => !ids.includes(id));
          return { ok: over.length === 0 && missing.length === 0, over, missing,
                   canvas: [c.left, c.top, c.width, c.height] };
        }, s.buttons || []);
      }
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
          const kept = await caches.keys().then((names) => Promise.all(names.filter((n) => n.startsWith("orvandel-"))
            .map((n) => caches.open(n).then((c) => c.keys())))).then((lists) => lists.flat()).catch(() => []);
          return { ok: !!(reg && reg.active && kept.length >= 8), active: !!(reg && reg.active), kept: kept.length };
        }, null, 30000);
        await page.setOfflineMode(s.on);
        if (s.on) await page.reload();
        this.soundSeen = 0;
        return undefined;
      }
      case "worker-ready":   // this page's build kept whole by its service worker, which controls the page
        return until(this.ctx, s.what, async () => {
          const build = document.documentElement.getAttribute("data-build");
          const reg = await navigator.serviceWorker.getRegistration();
          const cache = "orvandel-" + build;
          const kept = (await caches.has(cache)) ? (await (await caches.open(cache)).keys()).length : 0;
          return { ok: !!(reg && reg.active && !reg.installing && !reg.waiting && navigator.serviceWorker.controller) &&
                       kept >= 10 && reg.active.scriptURL.endsWith("/sw.js"), kept, build,
                   active: !!(reg && reg.active), installing: !!(reg && reg.installing), waiting: !!(reg && reg.waiting) };
        }, null, LOAD_TIMEOUT);
      case "swap":   // the host now holds another build
        this.host.swap(s.to);
        return undefined;
      case "host":   // the host stopped, or started again on the same port
        if (s.up) this.host.child = await this.host.start(); else this.host.stop();
        return undefined;
      case "update-offered":   // the page open when the host changed: shown again, it offers the new build
        await this.ctx.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
        return until(this.ctx, s.what, () => {
          const b = document.getElementById("update-button");
          return { ok: !b.hidden && b.textContent === "New version: reload", hidden: b.hidden };
        });
      case "load":   // the page's address opened again in this tab, as a new visit (not a reload)
        await page.goto("about:blank");
        await page.goto(this.caseUrl);
        this.soundSeen = 0;
        return undefined;
      case "build-is": {   // the page runs the build s.build of the host, and nothing of the other
        const want = this.host.builds[s.build];
        const other = this.host.builds[s.build === "A" ? "B" : "A"];
        const foreign = other.files.filter((f) => !want.files.includes(f));
        return until(this.ctx, s.what, (arg) => {
          const build = document.documentElement.getAttribute("data-build");
          const loaded = performance.getEntriesByType("resource").map((e) => new URL(e.name).pathname.replace(/^\//, ""));
          const mixed = loaded.filter((f) => arg.foreign.includes(f));
          const variant = window.orvandelVariant || "A";
          return { ok: build === arg.id && variant === arg.name && mixed.length === 0 && window.Module &&
                       Module.orvandelStats.firstFrame !== null, build, variant, mixed };
        }, { id: want.id, name: s.build, foreign }, LOAD_TIMEOUT);
      }
      case "leave-shown":
        return until(this.ctx, s.what, (shown) => {
          const b = document.getElementById("leave-button");
          return { ok: b.hidden === !shown && (!shown || b.getBoundingClientRect().width > 0), hidden: b.hidden };
        }, s.shown);
      case "leave-place":   // where the touch player's way out is: off the picture, and of a size a finger finds
        return until(this.ctx, s.what, () => {
          const c = Module.canvas.getBoundingClientRect();
          const b = document.getElementById("leave-button").getBoundingClientRect();
          const apart = b.right <= c.left || b.left >= c.right || b.bottom <= c.top || b.top >= c.bottom;
          const big = b.width >= 44 && b.height >= 44;
          return { ok: big && apart, button: [b.left, b.top, b.width, b.height], canvas: [c.left, c.top, c.width, c.height] };
        });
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
            const kept = await caches.keys().then((names) => Promise.all(names.filter((n) => n.startsWith("orvandel-"))
            .map((n) => caches.open(n).then((c) => c.keys())))).then((lists) => lists.flat()).catch(() => []);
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
  } catch (e) {
    console.log(`not ok - ${run.caseName}: ${e.message}`);
    if (run.page) {
      try {
        const trace = await run.ctx.evaluate(() => window.pointerTrace || []);
        trace.forEach((t) => console.log("# " + t.join(" ")));
      } catch (ignored) {}
      try { await run.page.screenshot({ path: path.join(shots, "failure.png") }); } catch (ignored) {}
    }
    process.exitCode = 1;
  } finally {
    if (run.host) run.host.remove();
    if (run.context) await run.context.close().catch(() => {});
    log.end();
    await browser.close();
  }
}

main();
