// The browser figures: loading (navigation to the first title frame, bytes transferred, with
// and without gzip), frame work and input latency, measured in the page in headless Chromium.
//
//   node measure.js SITE_DIR [ROUNDS]
//
// Starts serve.py itself on 127.0.0.1 for each form; prints a table and one JSON line. Where
// the buttons are comes from the layout.json of the native sub-build beside SITE_DIR, or from
// the file $ORVANDEL_LAYOUT names.
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

let goButton;   // where the mode menu's Go button is clicked, read from layout.json in main

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const pct = (a, p) => { const s = [...a].sort((x, y) => x - y); return s.length ? s[Math.min(s.length - 1, Math.floor(s.length * p))] : NaN; };

function serve(site, gzip) {
  return new Promise((resolve, reject) => {
    const args = [path.join(__dirname, "serve.py"), site].concat(gzip ? ["--gzip"] : []);
    const child = spawn("python3", args, { stdio: ["ignore", "pipe", "inherit"] });
    child.stdout.once("data", (d) => {
      const m = /port (\d+)/.exec(String(d));
      if (m) resolve({ child, port: Number(m[1]) }); else reject(new Error("serve.py said " + d));
    });
    child.once("error", reject);
  });
}

async function launch() {
  const args = ["--headless=new", "--mute-audio", "--window-size=1280,960"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: process.env.ORVANDEL_CHROMIUM || "/usr/bin/chromium",
                            headless: "new", args, defaultViewport: { width: 1280, height: 960 } });
}

async function load(site, gzip) {
  const server = await serve(site, gzip);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.port}/index.html`);
    await page.waitForSelector("#start:not([hidden])", { timeout: 60000 });
    await page.click("#start-button");
    await page.waitForFunction(() => Module.orvandelStats.firstFrame !== null, { timeout: 30000 });
    const s = await page.evaluate(() => Module.orvandelStats);
    const bytes = await page.evaluate(async () => (await fetch("/__stats")).json());
    return { page, browser, server, ready: s.ready, clickToFrame: s.firstFrame - s.started,
             firstFrame: s.firstFrame, bytes: bytes.bytes };
  } catch (e) {
    await browser.close();
    server.child.kill();
    throw e;
  }
}

async function phase(page, from) {
  return page.evaluate((from) => ({ work: Module.orvandelStats.work.slice(from),
                                    latency: Module.orvandelStats.latency.slice(from) }), from);
}

async function counts(page) {
  return page.evaluate(() => [Module.orvandelStats.work.length, Module.orvandelStats.latency.length]);
}

async function frames(run) {
  const { page } = run;
  const o = await page.evaluate(() => { const b = Module.canvas.getBoundingClientRect(); return [b.left, b.top]; });
  const at = (x, y) => page.mouse.move(o[0] + x + 0.5, o[1] + y + 0.5);
  const result = {};
  // the title menu, idle, then the pointer moving over it every 40 ms
  const [w0] = await counts(page);
  await sleep(3000);
  result.titleIdle = (await phase(page, w0)).work;
  let [w1, l1] = await counts(page);
  for (let i = 0; i < 100; i++) { await at(400 + (i % 2) * 4, 300); await sleep(40); }
  result.titleMoving = (await phase(page, w1)).work;
  result.titleLatency = (await page.evaluate((l) => Module.orvandelStats.latency.slice(l), l1));
  // level 1: the Go button, a click on the start cell, then the light moved to and fro in it
  await at(...goButton); await page.mouse.down(); await page.mouse.up(); await sleep(1500);
  await at(60, 60); await page.mouse.down(); await page.mouse.up(); await sleep(300);
  [w1, l1] = await counts(page);
  for (let i = 0; i < 100; i++) { await at(60 + (i % 2) * 4, 60); await sleep(40); }
  result.levelMoving = (await phase(page, w1)).work;
  result.levelLatency = (await page.evaluate((l) => Module.orvandelStats.latency.slice(l), l1));
  return result;
}

async function main() {
  const site = process.argv[2];
  const rounds = Number(process.argv[3] || 3);
  if (!site) { console.error("usage: node measure.js SITE_DIR [ROUNDS]"); process.exit(2); }
  const layout = JSON.parse(fs.readFileSync(process.env.ORVANDEL_LAYOUT || path.join(site, "..", "native", "layout.json")));
  // the middle of the box, which excludes the frame's first column and row
  goButton = [layout.go_button_left + Math.floor(layout.button_width / 2),
              layout.go_button_top + Math.floor(layout.button_height / 2) + 1];
  const out = { plain: [], gzip: [] };
  let frameFigures = null;
  for (let r = 0; r < rounds; r++) {
    for (const form of ["plain", "gzip"]) {
      const run = await load(site, form === "gzip");
      out[form].push({ ready: run.ready, clickToFrame: run.clickToFrame, firstFrame: run.firstFrame, bytes: run.bytes });
      if (form === "plain" && r === 0) frameFigures = await frames(run);
      await run.browser.close();
      run.server.child.kill();
    }
  }
  const f = (x) => x.toFixed(2);
  for (const form of ["plain", "gzip"]) {
    const rs = out[form];
    console.log(`${form}: ${(rs[0].bytes / 1048576).toFixed(2)} MiB transferred; navigation to loaded ` +
                `${f(median(rs.map((x) => x.ready)))} ms, click to first title frame ` +
                `${f(median(rs.map((x) => x.clickToFrame)))} ms, navigation to first title frame ` +
                `${f(median(rs.map((x) => x.firstFrame)))} ms (median of ${rounds})`);
  }
  for (const [name, key] of [["title menu, idle", "titleIdle"], ["title menu, pointer moving", "titleMoving"],
                             ["game, moving", "levelMoving"]]) {
    const a = frameFigures[key];
    console.log(`frame work, ${name}: median ${f(median(a))} ms, p95 ${f(pct(a, 0.95))} ms (${a.length} frames)`);
  }
  for (const [name, key] of [["title menu", "titleLatency"], ["game", "levelLatency"]]) {
    const a = frameFigures[key];
    console.log(`input to presented frame, ${name}: median ${f(median(a))} ms, p95 ${f(pct(a, 0.95))} ms (${a.length} inputs)`);
  }
  console.log(JSON.stringify({ loading: out, frames: frameFigures ? Object.fromEntries(
    Object.entries(frameFigures).map(([k, v]) => [k, { median: median(v), p95: pct(v, 0.95), n: v.length }])) : null }));
}

main().catch((e) => { console.error(e); process.exit(1); });
