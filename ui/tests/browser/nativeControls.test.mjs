// The web view's own dialogs and date or time pickers speak the system's
// language and look: the page set must use none of them. The fake core makes
// any dialog that a test reaches fail; this reads the sources for the rest.
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";

const SRC = new URL("../../src/", import.meta.url).pathname;

async function sourceFiles(dir) {
  const entries = await readdir(dir, { withFileTypes: true });
  const nested = await Promise.all(entries.map((e) => {
    const path = join(dir, e.name);
    return e.isDirectory() ? sourceFiles(path) : /\.(tsx?|html)$/.test(e.name) ? [path] : [];
  }));
  return nested.flat();
}

const FORBIDDEN = [
  ["native dialog", /\b(?:prompt|confirm|alert)\s*\(/],
  ["native date or time picker", /type\s*=\s*\{?\s*["'](?:date|time|datetime-local|month|week)["']/],
];

export const tests = [
  {
    name: "the checks catch what they are for",
    async run() {
      const cases = [['window.prompt("修改分组名", name)', 0], ["alert (text)", 0], ['<input type="datetime-local" />', 1],
        ["<input type='date'/>", 1], ["confirmDelete()", -1], ['type="text"', -1]];
      for (const [code, caughtBy] of cases) {
        assert.equal(FORBIDDEN.findIndex(([, pattern]) => pattern.test(code)), caughtBy, code);
      }
    },
  },
  {
    name: "no source of the page set uses a native dialog or a native date or time picker",
    async run() {
      const files = await sourceFiles(SRC);
      assert.ok(files.some((f) => f.endsWith("ReminderPanel.tsx")), "sources not found");
      const offenders = [];
      for (const file of files) {
        const text = await readFile(file, "utf8");
        for (const [what, pattern] of FORBIDDEN) if (pattern.test(text)) offenders.push(`${file}: ${what}`);
      }
      assert.deepEqual(offenders, []);
    },
  },
  {
    name: "a native dialog reached by a page fails its test",
    async run(h) {
      const page = await h.open("settings", {}, { width: 720, height: 540 });
      await page.evaluate(() => window.prompt("x"));
      assert.deepEqual(h.errors.splice(0), ["native prompt dialog used"]);
    },
  },
];
