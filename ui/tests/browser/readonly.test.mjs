import assert from "node:assert/strict";
import { calls, makeNote, sleep } from "./harness.mjs";

const READ_ONLY = { readonly: true, source: "template:公告", color: "blue", content: "公告" };

async function openReadOnly(h, fields = {}) {
  const page = await h.open("note/n1", { notes: [makeNote({ ...READ_ONLY, ...fields })] });
  await page.waitForSelector(".readonly-banner");
  return page;
}

const fontSizeOf = (page, selector) => page.$eval(selector, (el) => getComputedStyle(el).fontSize);

export const tests = [
  {
    name: "a read-only note shows its banner, keeps its text and shows no button that could only be refused",
    async run(h) {
      const page = await openReadOnly(h);
      assert.equal(await page.textContent(".readonly-banner"), "📢 企业下发 · 只读");
      assert.deepEqual(await page.$$eval(".hbtn", (buttons) => buttons.map((b) => b.textContent)), ["🔔", "⋯", "✕"]);
      await page.click(".note-editor");
      await page.keyboard.type("abc");
      await sleep(800);
      assert.equal(await page.inputValue(".note-editor"), "公告");
      assert.deepEqual(await calls(page, "save_note_content_cmd"), []);
      assert.equal(await fontSizeOf(page, ".note-editor"), "14px");
      assert.equal(await page.$(".toast"), null);
    },
  },
  {
    name: "a read-only checklist takes no ticks, typing or new items",
    async run(h) {
      const page = await openReadOnly(h, { todo: true, content: "[x] a\nb" });
      await page.waitForSelector(".check-row");
      assert.equal(await page.isDisabled(".check-row input[type=checkbox] >> nth=1"), true);
      await page.click(".check-text >> nth=1");
      await page.keyboard.type("z");
      await page.keyboard.press("Enter");
      await sleep(800);
      assert.deepEqual(await page.$$eval(".check-text", (els) => els.map((el) => el.value)), ["a", "b"]);
      assert.deepEqual(await calls(page, "save_note_content_cmd"), []);
    },
  },
];
