import assert from "node:assert/strict";
import { calls, makeNote } from "./harness.mjs";

const day = (d) => new Date(2026, 11, d, 10, 0).getTime();
const NOTES = [
  makeNote({ id: "a", content: "买苹果和香蕉\n第二行", updatedAt: day(3) }),
  makeNote({ id: "b", content: "周报\n提到 Apple 发布会", updatedAt: day(5), color: "blue" }),
  makeNote({ id: "c", content: "", updatedAt: day(1) }),
  makeNote({ id: "d", content: "旧的苹果便签", updatedAt: day(2), deleted: true }),
  makeNote({ id: "e", content: "更早删除", updatedAt: day(1), deleted: true }),
];

async function openList(h, notes = NOTES) {
  const page = await h.open("list", { notes }, { width: 520, height: 640 });
  await page.waitForFunction(() => window.__fake.windowOps.includes("setFocus"));
  return page;
}

const titles = (page) => page.$$eval(".list-row .list-title", (rows) => rows.map((r) => r.textContent));

export const tests = [
  {
    name: "opens with the search box focused and every live note, newest change first",
    async run(h) {
      const page = await openList(h);
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("placeholder")), "搜索便签…");
      assert.deepEqual(await titles(page), ["周报", "买苹果和香蕉", "（空白便签）"]);
    },
  },
  {
    name: "typing searches once after the pause and highlights the match, also inside the text",
    async run(h) {
      const page = await openList(h);
      await page.type('input[type="search"]', "apple", { delay: 30 });
      await page.waitForSelector(".list-row mark");
      const searches = (await calls(page, "search_notes_cmd")).map((c) => c.args.query);
      assert.deepEqual(searches, ["apple"]);
      assert.deepEqual(await titles(page), ["周报"]);
      assert.deepEqual(await page.$$eval(".list-row mark", (marks) => marks.map((m) => m.textContent)), ["Apple"]);
      await page.fill('input[type="search"]', "苹果");
      await page.waitForFunction(() => document.querySelectorAll(".list-row").length === 1 &&
        document.querySelector(".list-title mark")?.textContent === "苹果");
    },
  },
  {
    name: "Enter opens the first result even before the pause is over",
    async run(h) {
      const page = await openList(h);
      await page.fill('input[type="search"]', "香蕉");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "open_note_cmd"));
      assert.deepEqual((await calls(page, "open_note_cmd")).map((c) => c.args.id), ["a"]);
    },
  },
  {
    name: "a search without a match says so; a click on a row opens its note",
    async run(h) {
      const page = await openList(h);
      await page.fill('input[type="search"]', "不存在的词");
      await page.waitForSelector("text=没有找到匹配的便签");
      await page.fill('input[type="search"]', "");
      await page.click('.list-row:has-text("周报")');
      await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "open_note_cmd"));
      assert.deepEqual((await calls(page, "open_note_cmd")).map((c) => c.args.id), ["b"]);
    },
  },
  {
    name: "最近删除 lists the deleted notes newest first and 恢复 brings one back",
    async run(h) {
      const page = await openList(h);
      await page.click('.side-tab:has-text("最近删除")');
      assert.deepEqual(await titles(page), ["旧的苹果便签", "更早删除"]);
      await page.click('.list-row:has-text("旧的苹果便签") button:text-is("恢复")');
      await page.waitForSelector(".toast.ok");
      assert.equal(await page.textContent(".toast"), "已恢复");
      assert.deepEqual((await calls(page, "restore_note_cmd")).map((c) => c.args.id), ["d"]);
      await page.waitForFunction(() => document.querySelectorAll(".list-row").length === 1);
      await page.click('.side-tab:has-text("所有便签")');
      await page.waitForFunction(() => [...document.querySelectorAll(".list-title")].some((t) => t.textContent === "旧的苹果便签"));
    },
  },
  {
    name: "with 10,000 notes only the rows on screen are drawn, and scrolling reaches the last",
    async run(h) {
      const many = Array.from({ length: 10000 }, (_, i) => makeNote({ id: `n${i}`, content: `便签 ${i}`, updatedAt: 10000 - i }));
      const page = await openList(h, many);
      await page.waitForSelector(".list-row");
      assert.ok((await page.$$(".list-row")).length < 60);
      await page.$eval(".list-scroll", (box) => (box.scrollTop = box.scrollHeight));
      await page.waitForSelector('.list-title:text-is("便签 9999")');
    },
  },
];
