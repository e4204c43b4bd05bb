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
    name: "a read-only note shows its banner and keeps its text, mode, colour, opacity and font size",
    async run(h) {
      const page = await openReadOnly(h);
      assert.equal(await page.textContent(".readonly-banner"), "📢 企业下发 · 只读");
      await page.click(".note-editor");
      await page.keyboard.type("abc");
      await page.click('button[title="待办清单"]');
      await page.click('button[title="字号 +"]');
      await page.click('button[title="颜色/透明度"]');
      await page.click('.colour-dot[title="薄荷绿"]');
      await page.fill(".opacity-slider", "0.5");
      await sleep(800);
      assert.equal(await page.inputValue(".note-editor"), "公告");
      assert.deepEqual(await calls(page, "save_note_content_cmd"), []);
      const patches = (await calls(page, "patch_note_meta_cmd")).map((c) => c.args.patch);
      assert.ok(!patches.some((p) => "todo" in p), "the checklist switch sends nothing");
      assert.equal(await fontSizeOf(page, ".note-editor"), "14px");
      assert.equal(await page.getAttribute(".colour-dot.current", "title"), "天青蓝");
      assert.equal(await page.inputValue(".opacity-slider"), "1");
      assert.equal(await page.$(".toast"), null, "refused restyling is not reported");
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
