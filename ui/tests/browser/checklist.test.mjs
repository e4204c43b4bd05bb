import assert from "node:assert/strict";
import { calls, makeNote, sleep } from "./harness.mjs";

async function openChecklist(h, content) {
  const page = await h.open("note/n1", { notes: [makeNote({ todo: true, content })] });
  await page.waitForSelector(".check-text");
  return page;
}

const itemTexts = (page) => page.$$eval(".check-text", (fields) => fields.map((f) => f.value));
const focusedItem = (page) =>
  page.evaluate(() => [...document.querySelectorAll(".check-text")].indexOf(document.activeElement));
// Renders and focus moves land after the key event: poll until they do.
async function eventually(read, expected, message) {
  let actual;
  for (let i = 0; i < 40; i++) {
    actual = await read();
    if (JSON.stringify(actual) === JSON.stringify(expected)) return;
    await sleep(50);
  }
  assert.deepEqual(actual, expected, message);
}
const lastStore = async (page) => (await calls(page, "save_note_content_cmd")).at(-1)?.args.content;

export const tests = [
  {
    name: "shows one item per line and stores checked items with a mark, open ones without",
    async run(h) {
      const page = await openChecklist(h, "[x] a\n[ ] b\nc");
      await eventually(() => itemTexts(page), ["a", "b", "c"]);
      assert.deepEqual(await page.$$eval(".check-box", (boxes) => boxes.map((b) => b.checked)), [true, false, false]);
      await page.locator(".check-box").nth(2).check();
      await sleep(750);
      assert.equal(await lastStore(page), "[x] a\nb\n[x] c");
    },
  },
  {
    name: "a tick is kept and stored when the note is re-read before the store runs",
    async run(h) {
      const page = await openChecklist(h, "a\nb");
      await page.locator(".check-box").nth(1).check();
      await page.evaluate(() => window.__quillpad.dispatch("note://changed", '"n1"'));
      await page.waitForFunction(() => window.__fake.calls.filter((c) => c.command === "get_note_cmd").length === 2);
      await sleep(750);
      assert.equal(await lastStore(page), "a\n[x] b");
      assert.deepEqual(await page.$$eval(".check-box", (boxes) => boxes.map((b) => b.checked)), [false, true]);
    },
  },
  {
    name: "switching to a checklist does not rewrite the text",
    async run(h) {
      const page = await h.open("note/n1", { notes: [makeNote({ content: "[ ] milk\neggs" })] });
      await page.waitForSelector(".note-editor");
      await page.click('button[title="待办清单"]');
      await page.waitForSelector(".check-text");
      await eventually(() => itemTexts(page), ["milk", "eggs"]);
      await sleep(750);
      assert.equal(await lastStore(page), undefined);
    },
  },
  {
    name: "Enter adds an empty item below and focuses it; Backspace in an empty item removes it",
    async run(h) {
      const page = await openChecklist(h, "a\nz");
      await page.locator(".check-text").nth(0).click();
      await page.keyboard.press("End");
      await page.keyboard.press("Enter");
      await eventually(() => itemTexts(page), ["a", "", "z"]);
      await eventually(() => focusedItem(page), 1);
      await page.keyboard.type("b");
      await page.keyboard.press("Backspace");
      await eventually(() => itemTexts(page), ["a", "", "z"], "the first Backspace deletes the character");
      await page.keyboard.press("Backspace");
      await eventually(() => itemTexts(page), ["a", "z"]);
      await eventually(() => focusedItem(page), 0);
      await page.click(".note-footer");
      await sleep(100);
      assert.equal(await lastStore(page), "a\nz");
    },
  },
  {
    name: "Backspace in the first empty item focuses the new first item",
    async run(h) {
      const page = await openChecklist(h, "\nnext");
      await page.locator(".check-text").nth(0).click();
      await page.keyboard.press("Backspace");
      await eventually(() => itemTexts(page), ["next"]);
      await eventually(() => focusedItem(page), 0);
    },
  },
  {
    name: "Backspace in the only item does nothing",
    async run(h) {
      const page = await openChecklist(h, "");
      await page.locator(".check-text").click();
      await page.keyboard.press("Backspace");
      await eventually(() => itemTexts(page), [""]);
      await sleep(750);
      assert.equal(await lastStore(page), undefined);
    },
  },
];
