// Plays the browser build in headless Chromium and judges the canvas by its pixels.
//
//   node web_e2e.js URL PLAN_DIR SHOTS_DIR
//
// PLAN_DIR holds plan.json and the expected frames that plan.py composed from Data. Each
// step either passes or stops the run with a message naming it and the pixel it expected.
"use strict";

const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

const FRAME_TIMEOUT = 5000;
const LOAD_TIMEOUT = 60000;
const STEP_PAUSE = 12;   // ms between pointer steps: about one game frame each

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function browserArgs() {
  const args = ["--headless=new", "--mute-audio", "--window-size=1280,960"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");   // root has no sandbox
  return args;
}

async function launch() {
  return puppeteer.launch({
    executablePath: process.env.ORVANDEL_CHROMIUM || "/usr/bin/chromium",
    headless: "new",
    args: browserArgs(),
    defaultViewport: { width: 1280, height: 960 },
  });
}

// Waits in the page until the canvas equals the expected frame on every known pixel.
async function expectFrame(page, planDir, name, what, timeout) {
  const rgb = fs.readFileSync(path.join(planDir, name + ".rgb")).toString("base64");
  const known = fs.readFileSync(path.join(planDir, name + ".known")).toString("base64");
  const result = await page.evaluate(async (rgb64, known64, timeout) => {
    const decode = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
    const rgb = decode(rgb64);
    const known = decode(known64);
    const canvas = Module.canvas;
    const started = performance.now();
    let last = null;
    for (;;) {
      const px = canvas.getContext("2d").getImageData(0, 0, 640, 480).data;
      let bad = 0;
      let first = null;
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

class Run {
  constructor(page, planDir, shots) {
    this.page = page;
    this.planDir = planDir;
    this.shots = shots;
    this.passed = 0;
    this.soundSeen = 0;
    this.started = Date.now();
  }

  async origin() {
    const r = await this.page.evaluate(() => {
      const b = Module.canvas.getBoundingClientRect();
      return { x: b.left, y: b.top, scale: b.width / Module.canvas.width };
    });
    this.ox = r.x;
    this.oy = r.y;
    this.scale = r.scale;
  }

  async to(x, y) {
    // the centre of canvas pixel (x, y), wherever and at whatever scale the canvas is shown
    await this.page.mouse.move(this.ox + (x + 0.5) * this.scale, this.oy + (y + 0.5) * this.scale);
    await sleep(STEP_PAUSE);
  }

  async firstClick() {
    await this.page.waitForSelector("#start:not([hidden])", { timeout: LOAD_TIMEOUT });
    await this.page.click("#start-button");
    // a trace of the pointer as the page saw it, printed when a step fails
    await this.page.evaluate(() => {
      window.pointerTrace = [];
      ["mousemove", "mousedown", "mouseup"].forEach((type) => document.addEventListener(type, (e) => {
        window.pointerTrace.push([type, Math.round(e.timeStamp), e.clientX, e.clientY, e.movementX, e.movementY,
                                  document.pointerLockElement !== null]);
        if (window.pointerTrace.length > 40) window.pointerTrace.shift();
      }, true));
    });
    await this.origin();
    this.soundSeen = 0;
  }

  async fullscreen(s) {
    const deadline = Date.now() + FRAME_TIMEOUT;
    for (;;) {
      const got = await this.page.evaluate(() => {
        const b = Module.canvas.getBoundingClientRect();
        return { full: document.fullscreenElement === document.getElementById("stage"),
                 x: b.left, y: b.top, w: b.width, h: b.height,
                 vw: window.innerWidth, vh: window.innerHeight };
      });
      const scale = got.w / 640;
      const centred = Math.abs(got.x - (got.vw - got.w) / 2) <= 1 && Math.abs(got.y - (got.vh - got.h) / 2) <= 1;
      const whole = Number.isInteger(scale) && scale >= 1 && got.h === 480 * scale;
      const ok = s.on ? got.full && whole && centred && scale === Math.floor(Math.min(got.vw / 640, got.vh / 480))
                      : !got.full && scale === 1;
      if (ok) {
        await this.origin();
        return;
      }
      if (Date.now() > deadline) throw new Error(`${s.what}: display ${JSON.stringify(got)}`);
      await sleep(20);
    }
  }

  async sound(step) {
    const deadline = Date.now() + FRAME_TIMEOUT;
    for (;;) {
      const log = await this.page.evaluate(() => Module.orvandelSoundLog || []);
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
    const deadline = Date.now() + FRAME_TIMEOUT;
    for (;;) {
      const got = await this.page.evaluate(() => ({
        cursor: Module.canvas.style.cursor,
        locked: document.pointerLockElement === Module.canvas,
      }));
      const hidden = got.cursor === "none" && got.locked;
      const shown = got.cursor !== "none" && !got.locked;
      if (step.shown ? shown : hidden) return;
      if (Date.now() > deadline) throw new Error(`${step.what}: cursor ${JSON.stringify(got)}`);
      await sleep(20);
    }
  }

  async step(s) {
    const page = this.page;
    switch (s.do) {
      case "expect":
        return expectFrame(page, this.planDir, s.frame, s.what, this.passed === 0 ? LOAD_TIMEOUT : FRAME_TIMEOUT);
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
      case "shot": {
        const file = path.join(this.shots, s.name + ".png");
        if (s.page) return page.screenshot({ path: file });
        const end = await page.$eval("#end", (e) => !e.hidden);
        const element = await page.$(end ? "#stage" : "#canvas");
        return element.screenshot({ path: file });
      }
      case "fullscreen":
        return this.fullscreen(s);
      case "unlock":   // as the browser does on its own Esc, or when the page loses focus
        await this.cursor({ shown: false, what: "the pointer lock before it is ended" });
        return page.evaluate(() => document.exitPointerLock());
      case "audio": {
        const state = await page.evaluate(() => Module.orvandelAudio && Module.orvandelAudio.context.state);
        if (state !== s.state) throw new Error(`${s.what}: the audio context is ${state}, expected ${s.state}`);
        // the browser decodes the MP3 theme and loops it
        await page.waitForFunction(() => {
          const theme = Module.orvandelAudio.theme;
          return theme && theme.loop && theme.buffer && theme.buffer.duration > 1;
        }, { timeout: FRAME_TIMEOUT });
        return undefined;
      }
      case "loaded": {
        await page.waitForSelector("#start:not([hidden])", { timeout: LOAD_TIMEOUT });
        const got = await page.evaluate(() => ({ bar: document.getElementById("loading-bar").style.width,
                                                 bytes: Module.orvandelStats.dataBytes,
                                                 size: Module.FS.stat("/Data/bcMenu.bmp").size }));
        if (got.bar !== "100%" || !(got.bytes > got.size)) throw new Error(`${s.what}: ${JSON.stringify(got)}`);
        return undefined;
      }
      case "start":
        return this.firstClick();
      case "damage":
        return page.evaluate((remove, garbage) => {
          remove.forEach((f) => Module.FS.unlink(f));
          garbage.forEach((f) => Module.FS.writeFile(f, "not what the name says\n".repeat(40)));
        }, s.remove, s.garbage);
      case "end": {
        await page.waitForSelector("#end:not([hidden])", { timeout: FRAME_TIMEOUT });
        const status = await page.evaluate(() => Module.orvandelStats.exitStatus);
        if (status !== 1) throw new Error(`${s.what}: exit status ${status}, expected 1`);
        const audio = await page.evaluate(() => Module.orvandelAudio && Module.orvandelAudio.context.state);
        if (audio !== "closed") throw new Error(`${s.what}: the sound goes on (${audio})`);
        return undefined;
      }
      case "again":
        await Promise.all([page.waitForNavigation(), page.click("#again-button")]);
        return page.waitForSelector("#start:not([hidden])", { timeout: LOAD_TIMEOUT });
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
  const log = fs.createWriteStream(path.join(shots, "console.log"));
  const errors = [];
  let run = null;
  try {
    const page = await browser.newPage();
    page.on("console", (m) => log.write(m.text() + "\n"));
    page.on("pageerror", (e) => { errors.push(e.message); log.write("pageerror: " + e.stack + "\n"); });
    await page.goto(url);
    run = new Run(page, planDir, shots);
    for (const s of plan.steps) {
      await run.step(s);
      if (errors.length) throw new Error("the page threw: " + errors.join("; "));
    }
    console.log(`web e2e: ${run.passed} passed, 0 failed`);
  } catch (e) {
    console.log(`not ok - ${e.message}`);
    if (run) {
      try {
        const trace = await run.page.evaluate(() => window.pointerTrace || []);
        trace.forEach((t) => console.log("# " + t.join(" ")));
      } catch (ignored) {}
      try { await run.page.screenshot({ path: path.join(shots, "failure.png") }); } catch (ignored) {}
    }
    console.log(`web e2e: ${run ? run.passed : 0} passed, 1 failed`);
    process.exitCode = 1;
  } finally {
    log.end();
    await browser.close();
  }
}

main();
