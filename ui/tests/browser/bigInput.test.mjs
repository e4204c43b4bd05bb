// Long checklists, long texts and long names.
import assert from "node:assert/strict";
import { calls, makeNote, sleep } from "./harness.mjs";

const ITEMS = 10_000;
const bigList = () => Array.from({ length: ITEMS }, (_, i) => `item ${i}`).join("\n");
const texts = (page) => page.$$eval(".check-text", (fields) => fields.map((f) => f.value));
const lastStore = async (page) => (await calls(page, "save_note_content_cmd")).at(-1)?.args.content;

async function openBigList(h) {
  const page = await h.open("note/n1", { notes: [makeNote({ todo: true, content: bigList() })] }, { width: 300, height: 400 });
  await page.waitForSelector(".check-text");
  return page;
}

const LONG = "长".repeat(40);

export const tests = [
  {
    name: "a 10,000-item checklist draws the rows in view, and scrolling brings the last one",
    async run(h) {
      const page = await openBigList(h);
      const drawn = await page.locator(".check-row").count();
      assert.ok(drawn < 100, `${drawn} rows drawn`);
      await page.$eval(".checklist", (list) => (list.scrollTop = list.scrollHeight));
      await page.waitForFunction(() => [...document.querySelectorAll(".check-text")].some((f) => f.value === "item 9999"));
      const inside = await page.$eval(".checklist", (list) => {
        const field = [...list.querySelectorAll(".check-text")].find((f) => f.value === "item 9999");
        const [r, box] = [field.getBoundingClientRect(), list.getBoundingClientRect()];
        return r.top >= box.top && r.bottom <= box.bottom;
      });
      assert.ok(inside, "the last item is not in view");
    },
  },
  {
    name: "in a 10,000-item checklist typing and Enter edit the right item",
    async run(h) {
      const page = await openBigList(h);
      await page.click(".check-text >> nth=3");
      await page.keyboard.type("x");
      await page.keyboard.press("Enter");
      await page.keyboard.type("new");
      await page.keyboard.press("Tab");
      await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "save_note_content_cmd"));
      const lines = (await lastStore(page)).split("\n");
      assert.deepEqual(lines.slice(2, 6), ["item 2", "item 3x", "new", "item 4"]);
      assert.equal(lines.length, ITEMS + 1);
    },
  },
  {
    name: "the item holding the text cursor stays when scrolled out of view, so typing still reaches it",
    async run(h) {
      const page = await openBigList(h);
      await page.click(".check-text >> nth=1");
      await page.$eval(".checklist", (list) => (list.scrollTop = 100_000));
      await sleep(100);
      await page.keyboard.type("!");
      assert.ok((await texts(page)).includes("item 1!"));
      await page.click(".note-footer");
      await sleep(100);
      assert.equal((await lastStore(page)).split("\n")[1], "item 1!");
    },
  },
  {
    name: "Enter in the last drawn item of a long checklist focuses the new item below it",
    async run(h) {
      const page = await openBigList(h);
      await page.$eval(".checklist", (list) => (list.scrollTop = list.scrollHeight));
      await page.waitForFunction(() => [...document.querySelectorAll(".check-text")].some((f) => f.value === "item 9999"));
      await page.$$eval(".check-text", (fields) => fields.find((f) => f.value === "item 9999").focus());
      await page.keyboard.press("Enter");
      await page.keyboard.type("end");
      assert.equal(await page.evaluate(() => document.activeElement.value), "end");
    },
  },
  {
    name: "a 40-character group name is cut in the notes list and the settings, leaving dates and buttons inside",
    async run(h) {
      const groups = [{ id: "g1", name: LONG, color: null, sort: 0 }];
      const list = await h.open("list", { notes: [makeNote({ groupId: "g1", content: "a" })], groups }, { width: 420, height: 480 });
      await list.waitForSelector(".list-row");
      const within = (page, selector) => page.$$eval(selector, (elements) => elements.every((e) => {
        const r = e.getBoundingClientRect();
        return r.left >= 0 && r.right <= innerWidth + 0.5;
      }));
      assert.ok(await within(list, ".list-chip"), "a group chip leaves the window");
      assert.ok(await within(list, ".list-date"), "the row's date leaves the window");
      assert.equal(await list.getAttribute(".list-group", "title"), LONG);
      const settings = await h.open("settings", { groups }, { width: 640, height: 480 });
      await settings.click('.side-tab:has-text("分组")');
      await settings.waitForSelector(".group-row");
      assert.ok(await within(settings, ".group-row .btn"), "a group row's button leaves the window");
    },
  },
];
