import assert from "node:assert/strict";
import { calls, dispatch, makeNote, sleep, windowOps } from "./harness.mjs";

async function openReminder(h, note = { content: "[x] 交房租\n第二行", remindAt: new Date(2025, 2, 7, 9, 5).getTime() }) {
  const page = await h.open("reminder/n1", { notes: note ? [makeNote(note)] : [] }, { width: 360, height: 200 });
  await page.waitForFunction(() => window.__fake.windowOps.includes("setFocus"));
  return page;
}

const tones = (page) => page.evaluate(() => window.__fake.tones);

export const tests = [
  {
    name: "shows the due time and the first line, and brings the window up in order",
    async run(h) {
      const page = await openReminder(h);
      assert.equal(await page.textContent(".reminder-due"), "2025-03-07 09:05");
      assert.equal(await page.textContent(".reminder-quote"), "“交房租”");
      assert.deepEqual(await windowOps(page), ["isComposited", "show", "setAlwaysOnTop:true", "setFocus"]);
    },
  },
  {
    name: "a note that cannot be read shows the empty hint",
    async run(h) {
      const page = await openReminder(h, null);
      assert.equal(await page.textContent(".reminder-quote"), "（便签内容为空或已删除）");
      assert.equal(await page.textContent(".reminder-due"), "");
    },
  },
  ...[
    { event: { id: "n1", missed: true }, chip: true, toneCount: 4 },
    { event: { id: "n1", missed: false }, chip: false, toneCount: 6 },
    { event: { id: "other", missed: true }, chip: false, toneCount: 4 },
  ].map(({ event, chip, toneCount }) => ({
    name: `fired ${JSON.stringify(event)} rings ${toneCount / 2} repeats${chip ? " and shows the missed chip" : ""}`,
    async run(h) {
      const page = await openReminder(h);
      await dispatch(page, "remind://fired", event);
      await sleep(1600);
      assert.equal(await page.locator(".chip.warn", { hasText: "错过的提醒" }).count(), chip ? 1 : 0);
      const rung = await tones(page);
      assert.equal(rung.length, toneCount, "an event for another note leaves only the fallback");
      assert.deepEqual(rung.slice(0, 2).map((t) => t.frequency), [880, 1318.5]);
    },
  })),
  {
    name: "an event that arrives while the note is still being read shows the chip and rings once",
    async run(h) {
      const page = await h.open("reminder/n1", { notes: [makeNote({ content: "x" })], delays: { get_note_cmd: 800 } },
        { width: 360, height: 200 });
      await dispatch(page, "remind://fired", { id: "n1", missed: true });
      await page.waitForFunction(() => window.__fake.windowOps.includes("setFocus"));
      await sleep(1600);
      assert.equal(await page.locator(".chip.warn", { hasText: "错过的提醒" }).count(), 1);
      assert.equal((await tones(page)).length, 4, "two repeats, no fallback on top");
    },
  },
  {
    name: "snooze asks for ten minutes, then closes the window",
    async run(h) {
      const page = await openReminder(h);
      await page.click("text=贪睡 10 分钟");
      await page.waitForFunction(() => window.__fake.windowOps.includes("close"));
      assert.deepEqual((await calls(page, "snooze_reminder_cmd"))[0].args, { id: "n1", minutes: 10 });
    },
  },
];
