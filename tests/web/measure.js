// The browser figures: loading (navigation to the first title frame, the bytes transferred by
// then and in all, as plain files, gzip-compressed on the fly and precompressed .br/.gz, on the
// loopback and through Chromium's network throttling at 20, 5 and 1.6 Mbit/s), frame work and
// input latency, measured in the page in headless Chromium.
//
//   node measure.js SITE_DIR [ROUNDS]
//
// ORVANDEL_MEASURE_FORMS=precompressed (a comma-separated list) measures only those forms.
// Starts serve.py itself on 127.0.0.1 for each load; prints a table and one JSON line. A site
// whose page still has a start button (older builds) gets it clicked as soon as it shows. Where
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

const FORMS = { plain: [], gzip: ["--gzip"], precompressed: ["--precompressed"] };
// Chromium's throttling: bytes a second down and up, and the latency of each request
const NETWORKS = {
  loopback: null,
  "20 Mbit/s": { download: 20e6 / 8, upload: 5e6 / 8, latency: 20 },
  "5 Mbit/s": { download: 5e6 / 8, upload: 1e6 / 8, latency: 40 },
  "1.6 Mbit/s": { download: 1.6e6 / 8, upload: 0.75e6 / 8, latency: 150 },
};

function serve(site, form) {
  return new Promise((resolve, reject) => {
    const args = [path.join(__dirname, "serve.py"), site].concat(FORMS[form]);
    const child = spawn("python3", args, { stdio: ["ignore", "pipe", "inherit"] });
    child.stdout.once("data", (d) => {
      const m = /port (\d+)/.exec(String(d));
      if (m) resolve({ child, port: Number(m[1]) }); else reject(new Error("serve.py said " + d));
    });
    child.once("error", reject);
  });
}

async function launch() {
  const args = ["--headless=new", "--mute-audio", "--autoplay-policy=user-gesture-required", "--window-size=1280,960"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: process.env.ORVANDEL_CHROMIUM || "/usr/bin/chromium",
                            headless: "new", args, defaultViewport: { width: 1280, height: 960 } });
}

async function load(site, form, network) {
  const server = await serve(site, form);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    if (NETWORKS[network]) await page.emulateNetworkConditions(NETWORKS[network]);
    await page.goto(`http://127.0.0.1:${server.port}/index.html`, { waitUntil: "domcontentloaded" });
    // the first title frame: at once on the current page, after the start button on older ones
    for (const deadline = Date.now() + 120000; ;) {
      const state = await page.evaluate(() => ({
        frame: !!(window.Module && Module.orvandelStats && Module.orvandelStats.firstFrame !== null),
        button: !!document.querySelector("#start:not([hidden]) #start-button") }));
      if (state.frame) break;
      if (state.button) await page.click("#start-button");
      if (Date.now() > deadline) throw new Error("no title frame");
      await sleep(5);
    }
    const s = await page.evaluate(() => Module.orvandelStats);
    // what had come by the first frame, as the page saw it (the server writes a body at once,
    // the throttled browser takes it in later)
    const early = await page.evaluate(() => performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"))
      .filter((e) => e.responseEnd <= Module.orvandelStats.firstFrame).reduce((n, e) => n + e.transferSize, 0));
    const bytes = { bytes: early };
    // all of it: the rest of the Data, where the page fetches it after the first frame
    for (const deadline = Date.now() + 120000; Date.now() < deadline; await sleep(20)) {
      const rest = await page.evaluate(() => !("restReady" in Module.orvandelStats) || Module.orvandelStats.restReady !== null);
      if (rest) break;
    }
    await sleep(300);
    const all = await page.evaluate(async () => (await fetch("/__stats")).json());
    await page.emulateNetworkConditions(null);
    if (await page.$("#veil:not([hidden])")) await page.click("#veil");
    return { page, browser, server, ready: s.ready, firstFrame: s.firstFrame, bytes: bytes.bytes, allBytes: all.bytes };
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
  const o = await page.evaluate(() => { const b = Module.canvas.getBoundingClientRect(); return [b.left, b.top, b.width / 640]; });
  const at = (x, y) => page.mouse.move(o[0] + (x + 0.5) * o[2], o[1] + (y + 0.5) * o[2]);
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
  const out = {};
  let frameFigures = null;
  for (let r = 0; r < rounds; r++) {
    const forms = process.env.ORVANDEL_MEASURE_FORMS ? process.env.ORVANDEL_MEASURE_FORMS.split(",") : Object.keys(FORMS);
    for (const form of forms) {
      for (const network of Object.keys(NETWORKS)) {
        const run = await load(site, form, network);
        const key = `${form}, ${network}`;
        (out[key] = out[key] || []).push({ ready: run.ready, firstFrame: run.firstFrame, bytes: run.bytes, allBytes: run.allBytes });
        if (form === forms[0] && network === "loopback" && r === 0) frameFigures = await frames(run);
        await run.browser.close();
        run.server.child.kill();
      }
    }
  }
  const f = (x) => x.toFixed(2);
  for (const [key, rs] of Object.entries(out)) {
    console.log(`${key}: ${(rs[0].bytes / 1e6).toFixed(3)} MB transferred by the first frame, ` +
                `${(rs[0].allBytes / 1e6).toFixed(3)} MB in all; navigation to loaded ` +
                `${f(median(rs.map((x) => x.ready)))} ms, to the first title frame ` +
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
