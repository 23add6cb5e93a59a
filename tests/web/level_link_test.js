// The page's level link decoder against the game's: every case of tests/maze/level_links.tsv
// decodes to the same mazes, or is refused with the same reason, word for word.
//
//   node tests/web/level_link_test.js
"use strict";

const fs = require("fs");
const path = require("path");
const levelLink = require(path.join(__dirname, "..", "..", "src", "shell", "web", "level_link.js"));

const table = fs.readFileSync(path.join(__dirname, "..", "maze", "level_links.tsv"), "utf8");
let passed = 0, failed = 0;
for (const line of table.split("\n")) {
  if (line === "" || line.startsWith("#")) continue;
  const [name, link, verdict, expected] = line.split("\t");
  const got = levelLink.decode(link);
  let said;
  if (verdict === "ok") {
    const cells = got.ok ? got.levels.map((text) => text.replace(/\n/g, "")).join(",") : "";
    const wellFormed = got.ok && got.levels.every((text) => /^([xosb]{16}\n){12}$/.test(text));
    said = got.ok && wellFormed && cells === expected ? null : "gave " + JSON.stringify(got);
  } else {
    said = !got.ok && got.levels.length === 0 && got.reason === expected ? null : "gave " + JSON.stringify(got) +
      ", not the reason " + JSON.stringify(expected);
  }
  if (said === null) {
    passed++;
  } else {
    failed++;
    console.log("FAIL - " + name + ": " + said);
  }
}
console.log("level links: " + passed + " passed, " + failed + " failed");
process.exit(failed === 0 && passed > 0 ? 0 : 1);
