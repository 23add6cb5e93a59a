// The maze editor's page (editor.html) in headless Chromium: draw a maze, see it proven, keep it
// across a reload, play it to its goal, generate one, download it, share it as a link and open
// the link in a fresh page, where the same maze is played; a tampered link opens nothing.
//
//   node editor_web.js URL_OF_EDITOR_HTML NATIVE_BUILD SHOTS_DIR
//
// NATIVE_BUILD holds the level checker, which gives the way to steer and the generated maze
// to compare. The panel's verdict is read by its ink: teal for a solvable maze, red otherwise.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");

const CELL = 40;
const GOOD = [96, 232, 204];
const BAD = [236, 96, 64];
const WAY = [255, 176, 58];
const VERDICT_LINE = [650, 242, 220, 16];
const LIVES = [10, 200, 100, 30];
const STEP_PAUSE = 12;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

class Failure extends Error {}

class EditorPage {
  constructor(page) {
    this.page = page;
  }

  async open(url) {
    await this.page.goto(url);
    await this.waitFor(() => Module.canvas && Module.canvas.width === 880 &&
                       window.localStorage.getItem("orvandel-editor-maze") !== null, 60000, "the editor comes up");
  }

  async waitFor(predicate, timeout, what, ...args) {
    try {
      await this.page.waitForFunction(predicate, { timeout, polling: 20 }, ...args);
    } catch (e) {
      throw new Failure(`${what}: not within ${timeout} ms`);
    }
  }

  // Counts the pixels of a canvas area within 24 of a colour.
  async count(area, colour) {
    return this.page.evaluate((area, colour) => {
      const px = Module.canvas.getContext("2d").getImageData(area[0], area[1], area[2], area[3]).data;
      let n = 0;
      for (let i = 0; i < px.length; i += 4) {
        if (Math.abs(px[i] - colour[0]) <= 24 && Math.abs(px[i + 1] - colour[1]) <= 24 &&
            Math.abs(px[i + 2] - colour[2]) <= 24) n++;
      }
      return n;
    }, area, colour);
  }

  async verdict() {
    const good = await this.count(VERDICT_LINE, GOOD);
    const bad = await this.count(VERDICT_LINE, BAD);
    return good > 20 && bad === 0 ? "good" : bad > 20 && good === 0 ? "bad" : null;
  }

  async expectVerdict(want, what) {
    for (let i = 0; i < 100; i++) {
      if ((await this.verdict()) === want) return;
      await sleep(30);
    }
    throw new Failure(`${what}: the verdict is ${await this.verdict()}, not ${want}`);
  }

  async kept() {
    return this.page.evaluate(() => window.localStorage.getItem("orvandel-editor-maze"));
  }

  async origin() {
    return this.page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return [r.left, r.top];
    });
  }

  async stroke(cells) {
    const [ox, oy] = await this.origin();
    const at = ([c, r]) => [ox + c * CELL + CELL / 2, oy + r * CELL + CELL / 2];
    await this.page.mouse.move(...at(cells[0]));
    await this.page.mouse.down();
    for (const cell of cells.slice(1)) {
      await this.page.mouse.move(...at(cell), { steps: 4 });
      await sleep(STEP_PAUSE);
    }
    await this.page.mouse.up();
    // The editor takes one event a frame: wait until the stroke's last cell is a wall.
    const [c, r] = cells[cells.length - 1];
    await this.waitFor((c, r) => {
      const kept = window.localStorage.getItem("orvandel-editor-maze");
      return kept && kept.slice(1).split("\n")[r][c] === "x";
    }, 5000, `the stroke's last cell (${c}, ${r}) is painted`, c, r);
  }

  // Keys go to the canvas: a click on an empty part of the panel gives it the focus first.
  async key(code) {
    const [ox, oy] = await this.origin();
    await this.page.mouse.click(ox + 760, oy + 300);
    await this.page.keyboard.press(code);
  }

  // Plays the kept maze to its goal with the level checker's way; true once the editor is back.
  async playToGoal(checker, work) {
    const text = (await this.kept()).slice(1);
    const file = path.join(work, "played.txt");
    fs.writeFileSync(file, text);
    const way = execFileSync(checker, ["--path", "--step", "2", file], { stdio: ["ignore", "pipe", "ignore"] }).toString().trim().split("\n")
      .map((line) => line.split(" ").map(Number));
    await this.key("KeyP");
    await this.waitFor(() => Module.canvas.width === 640, 5000, "P starts the game run");
    await sleep(200);
    const [ox, oy] = await this.origin();
    await this.page.mouse.move(ox + way[0][0], oy + way[0][1]);
    await this.page.mouse.down();
    await this.page.mouse.up();   // the release starts the attempt
    await sleep(100);
    const half = Math.floor(way.length / 2);
    for (let i = 1; i < way.length; i++) {
      await this.page.mouse.move(ox + way[i][0], oy + way[i][1]);
      await sleep(STEP_PAUSE);
      if (i === half) {
        const width = await this.page.evaluate(() => Module.canvas.width);
        if (width !== 640 || (await this.count(LIVES, BAD)) > 0) {
          throw new Failure("half way to the goal the game run has ended or counted a crash");
        }
      }
    }
    await this.waitFor(() => Module.canvas.width === 880, 10000, "the goal brings the editor back");
  }
}

async function main() {
  const [url, native, shots] = process.argv.slice(2);
  const checker = path.join(native, "orvandel-check-level");
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "editor-web-"));
  const args = ["--headless=new", "--mute-audio", "--window-size=1280,960"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.ORVANDEL_CHROMIUM || "/usr/bin/chromium",
    headless: "new", args, defaultViewport: { width: 1280, height: 960 },
  });
  let passed = 0;
  const ok = (what) => console.log(`ok ${++passed} - editor page: ${what}`);
  let page = null;
  try {
    const context = await browser.createBrowserContext();
    page = await context.newPage();
    page.on("console", (m) => fs.appendFileSync(path.join(shots, "editor-console.log"), m.text() + "\n"));
    const dialogs = [];
    page.on("dialog", (d) => { dialogs.push(d.type()); d.accept(); });
    const editor = new EditorPage(page);
    await editor.open(url);
    await editor.expectVerdict("good", "the new maze");
    ok("editor.html comes up with a new maze, proven solvable");

    await editor.stroke([1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map((r) => [8, r]));
    await editor.expectVerdict("bad", "a wall across the maze");
    await editor.key("KeyU");
    await editor.expectVerdict("good", "undo");
    await editor.stroke([1, 2, 3, 4, 5, 6, 7, 8, 9].map((r) => [8, r]));
    await editor.expectVerdict("good", "a wall with a gap");
    if ((await editor.count([8 * CELL + 18, 10 * CELL + 18, 4, 4], WAY)) !== 16) {
      throw new Failure("no dot of the way in the gap at (8, 10)");
    }
    const clip = await page.evaluate(() => {
      const top = Module.canvas.getBoundingClientRect();
      const bottom = document.getElementById("share").getBoundingClientRect();
      return { x: top.left - 12, y: top.top - 12, width: top.width + 24, height: bottom.bottom - top.top + 24 };
    });
    await page.screenshot({ path: path.join(shots, "web-editor.png"), clip });
    ok("drawn walls are proven live: walled in, undone, the way drawn through the gap");

    const drawn = await editor.kept();
    if (drawn[0] !== "1" || drawn.split("\n")[5][8] !== "x") throw new Failure(`the kept maze is not the drawn one: ${drawn}`);
    await page.reload();
    await editor.waitFor(() => Module.canvas && Module.canvas.width === 880, 60000, "the editor comes up again");
    await sleep(300);
    if ((await editor.kept()) !== drawn) throw new Failure("the reload lost the maze");
    await editor.expectVerdict("good", "the maze after the reload");
    if ((await editor.count([8 * CELL + 18, 10 * CELL + 18, 4, 4], WAY)) !== 16) {
      throw new Failure("the reloaded maze is not the drawn one");
    }
    ok("a reload keeps the maze (local storage)");
    const asked = await page.evaluate(() => {
      const e = new Event("beforeunload", { cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    });
    if (!asked) throw new Failure("closing with unsaved changes does not ask first");
    ok("closing the tab with unsaved changes asks first (beforeunload)");

    await editor.playToGoal(checker, work);
    await editor.expectVerdict("good", "back from the game");
    ok("P plays the maze in the game to its goal and comes back to the editor");

    const client = await page.target().createCDPSession();
    await client.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: work });
    await page.click("#download");
    const downloaded = path.join(work, "level1.txt");
    for (let i = 0; i < 100 && !fs.existsSync(downloaded); i++) await sleep(50);
    if (!fs.existsSync(downloaded) || fs.readFileSync(downloaded, "utf8") !== drawn.slice(1)) {
      throw new Failure("Download .txt gives no level1.txt with the maze");
    }
    execFileSync(checker, [downloaded], { stdio: "ignore" });
    ok("Download .txt gives level1.txt, which the level checker passes");

    await page.select("#difficulty", "5");
    // typed as a player types it: the digits go into the field, not to the editor's tools
    await page.click("#seed");
    await page.keyboard.type("42");
    const typed = await page.$eval("#seed", (input) => input.value);
    if (typed !== "42") throw new Failure(`the seed field took "${typed}" from typing 42`);
    await page.click("#generate");
    const generated = execFileSync(checker, ["--generate", "5", "--seed", "42"], { stdio: ["ignore", "pipe", "ignore"] }).toString();
    await editor.waitFor((want) => window.localStorage.getItem("orvandel-editor-maze").slice(1) === want, 5000,
                         "Generate puts the generator's maze of difficulty 5, seed 42 in place", generated);
    await editor.expectVerdict("good", "the generated maze");
    ok("Generate (difficulty 5, seed 42) shows the maze orvandel-check-level --generate 5 --seed 42 prints");

    await page.click("#copy-link");
    await editor.waitFor(() => /#[A-Za-z0-9_-]+$/.test(document.getElementById("link").value), 5000, "Copy link makes a link");
    const link = await page.$eval("#link", (input) => input.value);
    const fragment = link.split("#")[1];
    if (!/\/index\.html#/.test(link) || fragment.length > 80) throw new Failure(`the link is ${link}`);
    ok(`Copy link makes a link to the game's page of ${fragment.length} characters`);

    // A fresh page: nothing kept, the maze from the link alone.
    const fresh = await browser.createBrowserContext();
    const other = new EditorPage(await fresh.newPage());
    await other.open(url + "#" + fragment);
    await other.expectVerdict("good", "the maze of the link");
    if ((await other.kept()).slice(1) !== generated) throw new Failure("the link opens another maze");
    await other.playToGoal(checker, work);
    ok("the link opens the same maze in a fresh page, and it plays to its goal there");
    await fresh.close();

    const tampered = fragment.slice(0, 10) + (fragment[10] === "A" ? "B" : "A") + fragment.slice(11);
    const third = await browser.createBrowserContext();
    const bad = new EditorPage(await third.newPage());
    await bad.open(url + "#" + tampered);
    if ((await bad.kept()).slice(1) === generated) throw new Failure("a tampered link opened the maze");
    ok("a tampered link opens no maze");
    await third.close();
  } catch (e) {
    console.log(`not ok ${passed + 1} - editor page: ${e.message}`);
    if (page) await page.screenshot({ path: path.join(shots, "FAILED-web-editor.png") }).catch(() => {});
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
    process.exit(1);
  }
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}

main();
