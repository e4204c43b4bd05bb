// Small looks of the dark windows and the note's header.
import assert from "node:assert/strict";
import { makeNote, windowOps, zoomedViewport } from "./harness.mjs";

const rgba = (text) => (text.match(/[\d.]+/g) ?? []).map(Number);
const luminance = ([r, g, b]) => (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
const styleOf = (page, selector, property) => page.$eval(selector, (e, p) => getComputedStyle(e).getPropertyValue(p), property);

export const tests = [
  {
    name: "unchecked checkboxes in the settings are dark, checked ones carry a mark",
    async run(h) {
      const page = await h.open("settings", {}, { width: 720, height: 540 });
      await page.waitForSelector(".form-row input[type=checkbox]");
      const unchecked = '.form-row input[type=checkbox]:not(:checked)';
      assert.equal(await styleOf(page, unchecked, "appearance"), "none");
      const background = rgba(await styleOf(page, unchecked, "background-color"));
      assert.ok(luminance(background) < 0.2, `unchecked background ${background}`);
      await page.click(unchecked);
      assert.match(await styleOf(page, ".form-row input[type=checkbox]:checked", "background-image"), /^url\("data:image\/svg/);
    },
  },
  {
    name: "the opacity slider's track shows on the dark panel",
    async run(h) {
      const page = await h.open("note/n1", { notes: [makeNote()] });
      await page.waitForSelector(".note-card");
      await page.click('button[title="颜色/透明度"]');
      assert.equal(await styleOf(page, ".opacity-slider", "appearance"), "none");
      const track = rgba(await styleOf(page, ".opacity-slider", "background-color"));
      assert.ok(track[3] >= 0.3 && luminance(track) > 0.6, `track ${track}`);
    },
  },
  {
    name: "✕ drops its red hover once it has hidden the note, until the pointer moves again",
    async run(h) {
      const page = await h.open("note/n1", { notes: [makeNote()] });
      await page.waitForSelector(".note-card");
      const close = ".hbtn.close";
      const red = () => styleOf(page, close, "background-color");
      await page.hover(close);
      assert.equal(await red(), "rgba(220, 38, 38, 0.18)");
      await page.click(close);
      await page.waitForFunction(() => window.__fake.windowOps.includes("hide"));
      assert.equal(await red(), "rgba(0, 0, 0, 0)", "the hidden note comes back with a red ✕");
      const box = await page.locator(close).boundingBox();
      await page.mouse.move(box.x + 5, box.y + 5);
      assert.equal(await red(), "rgba(220, 38, 38, 0.18)");
      assert.ok((await windowOps(page)).includes("hide"));
    },
  },
  {
    name: "at text scale 1.5 no settings label is broken inside a word",
    async run(h) {
      // The settings window at its smallest.
      const page = await h.open("settings", {}, zoomedViewport({ width: 640, height: 480, text: 1.5 }));
      await page.waitForSelector(".form-row");
      for (const tab of ["⚙ 通用", "🔄 多端同步"]) {
        await page.click(`.side-tab:has-text("${tab}")`);
        const broken = await page.$$eval(".form-row, .form-stack, .vault-title", (labels) => labels.flatMap((label) =>
          [...label.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim()).flatMap((node) => {
            const range = document.createRange();
            range.selectNodeContents(node);
            const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
            return lines.size > 1 ? [node.textContent.trim()] : [];
          })));
        assert.deepEqual(broken, [], tab);
      }
    },
  },
];
