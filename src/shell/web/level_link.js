// Level links in the page: the mazes of a link's fragment as level files, byte for byte as the
// game's own decoder reads them (maze/level_link.h), refused with the same reasons.
"use strict";

var orvandelLevelLink = (function () {
  var version = 1;
  var maxMazes = 9;
  var columns = 16, rows = 12, cells = columns * rows;
  var cellBytes = cells / 4, mazeBytes = cellBytes + 1, headerBytes = 1, checksumBytes = 4;
  var alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  var WALL = 0, FLOOR = 1, GOAL = 2;

  var crcTable = (function () {
    var table = [];
    for (var n = 0; n < 256; n++) {
      var c = n;
      for (var k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      table.push(c >>> 0);
    }
    return table;
  })();
  var crc32 = function (bytes, count) {
    var crc = 0xFFFFFFFF;
    for (var i = 0; i < count; i++) crc = crcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >>> 8);
    return (crc ^ 0xFFFFFFFF) >>> 0;
  };

  var refused = function (reason) { return { ok: false, levels: [], reason: reason }; };

  // The level file text of cells (kinds WALL, FLOOR, GOAL) with the start at index start.
  var levelText = function (kinds, start) {
    var text = "";
    for (var i = 0; i < cells; i++) {
      text += i === start ? "s" : kinds[i] === WALL ? "x" : kinds[i] === GOAL ? "b" : "o";
      if (i % columns === columns - 1) text += "\n";
    }
    return text;
  };

  // The first reason a decoded maze is no well-formed level, or null; its lines, cells and
  // single start are sure by the way it was decoded.
  var levelProblem = function (kinds, start) {
    if (kinds.indexOf(GOAL) < 0) return "has no goal cell (\"b\")";
    for (var i = 0; i < cells; i++) {
      var r = Math.floor(i / columns), c = i % columns;
      var border = r === 0 || r === rows - 1 || c === 0 || c === columns - 1;
      if (border && (kinds[i] !== WALL || i === start)) return "has a border that is not walled all round (\"x\")";
    }
    return null;
  };

  // { ok: true, levels: [text, ...] } with 1 to 9 level file texts, or { ok: false, reason }.
  var decode = function (text) {
    text = String(text);
    if (text.charAt(0) === "#") text = text.slice(1);
    var length = text.length;
    if (length === 0) return refused("the link holds no maze");
    var longest = Math.ceil((headerBytes + maxMazes * mazeBytes + checksumBytes) * 8 / 6);
    if (length > longest) {
      return refused("the link is too long: " + length + " characters, a pack of nine takes " + longest);
    }
    if (length % 4 === 1) return refused("the link is cut: " + length + " characters make no whole bytes");

    var bytes = [];
    var bits = 0, held = 0;
    for (var i = 0; i < length; i++) {
      var v = alphabet.indexOf(text.charAt(i));
      if (v < 0) return refused("the link has a character that no link holds at place " + (i + 1));
      bits = ((bits << 6) | v) & 0xFFFFFF;
      held += 6;
      if (held >= 8) {
        held -= 8;
        bytes.push((bits >>> held) & 0xFF);
      }
    }
    if ((bits & ((1 << held) - 1)) !== 0) return refused("the link was changed: its last character carries bits past the end");

    if (bytes.length < headerBytes + mazeBytes + checksumBytes) return refused("the link is cut: too short for one maze");
    var linkVersion = bytes[0] >> 4, count = bytes[0] & 0x0F;
    var expected = headerBytes + count * mazeBytes + checksumBytes;
    var payload = bytes.length - checksumBytes;
    var stored = ((bytes[payload] << 24) | (bytes[payload + 1] << 16) | (bytes[payload + 2] << 8) | bytes[payload + 3]) >>> 0;
    if (stored !== crc32(bytes, payload)) return refused("the link was cut or changed: its checksum does not match");
    if (linkVersion !== version) {
      return refused("the link is of version " + linkVersion + "; this game reads version " + version);
    }
    if (count < 1 || count > maxMazes) return refused("the link names " + count + " mazes; a pack holds 1 to 9");
    if (bytes.length !== expected) {
      return refused("the link is " + bytes.length + " bytes long; " + count + " mazes take " + expected);
    }

    var levels = [];
    for (var m = 0; m < count; m++) {
      var which = count === 1 ? "the link's maze " : "the link's maze " + (m + 1) + " ";
      var base = headerBytes + m * mazeBytes;
      var kinds = [];
      for (var cell = 0; cell < cells; cell++) {
        var code = (bytes[base + (cell >> 2)] >> (2 * (3 - (cell & 3)))) & 3;
        if (code > GOAL) {
          return refused(which + "has a cell of no kind at row " + (Math.floor(cell / columns) + 1) +
                         ", column " + (cell % columns + 1));
        }
        kinds.push(code);
      }
      var start = bytes[base + cellBytes];
      if (start >= cells) return refused(which + "puts its start outside the maze");
      if (kinds[start] !== FLOOR) return refused(which + "puts its start on " + (kinds[start] === WALL ? "a wall" : "a goal"));
      var problem = levelProblem(kinds, start);
      if (problem) return refused(which + problem);
      levels.push(levelText(kinds, start));
    }
    return { ok: true, levels: levels, reason: "" };
  };

  return { decode: decode, maxMazes: maxMazes };
})();

if (typeof module !== "undefined") module.exports = orvandelLevelLink;
