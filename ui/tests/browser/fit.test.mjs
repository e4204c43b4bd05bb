import assert from "node:assert/strict";
import { calls, makeNote, zoomedViewport } from "./harness.mjs";

// Note sizes a user can give a note: the narrowest, the usual, each also at text scale 1.5
// (which the web view applies as a zoom of the whole page).
const SIZES = [
  { width: 220, height: 200, text: 1 },
  { width: 300, height: 260, text: 1 },
  { width: 300, height: 260, text: 1.5 },
  { width: 220, height: 200, text: 1.5 },
];
const label = ({ width, text }) => `${width} px at text scale ${text}`;

const TEN_GROUPS = Array.from({ length: 10 }, (_, i) => ({
  id: `g${i}`, name: i === 3 ? "一个非常非常长的分组名称，长到一行放不下".repeat(2) : `分组${i + 1}`, color: null, sort: i,
}));

async function openAt(h, size, note = {}, scenario = {}) {
  const page = await h.open("note/n1", { notes: [makeNote(note)], ...scenario }, zoomedViewport(size));
  await page.waitForSelector(".note-card");
  return page;
}

/** Rectangles that stick out of `outer`, described for the failure message. */
const outside = (page, selector, outerSelector) => page.$$eval(selector, (elements, outerSel) => {
  const o = outerSel ? document.querySelector(outerSel).getBoundingClientRect() : { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
  return elements
    .map((e) => [e, e.getBoundingClientRect()])
    .filter(([, r]) => r.left < o.left - 0.5 || r.right > o.right + 0.5 || r.top < o.top - 0.5 || r.bottom > o.bottom + 0.5)
    .map(([e, r]) => `${e.title || e.textContent || e.placeholder || e.className} [${Math.round(r.left)}..${Math.round(r.right)} x ${Math.round(r.top)}..${Math.round(r.bottom)}]`);
}, outerSelector);

/** Every control of the open panel, once scrolled to, lies inside the panel and the note. */
async function panelControlsInside(page) {
  assert.deepEqual(await outside(page, ".panel"), [], "the panel leaves the note");
  const count = await page.locator(".panel :is(button, input)").count();
  assert.ok(count > 0);
  for (let i = 0; i < count; i++) {
    const control = page.locator(".panel :is(button, input)").nth(i);
    await control.evaluate((e) => e.scrollIntoView({ block: "nearest" }));
    const [r, p] = await control.evaluate((e) => [e.getBoundingClientRect(), e.closest(".panel").getBoundingClientRect()]
      .map(({ left, right, top, bottom }) => ({ left, right, top, bottom })));
    const name = await control.evaluate((e) => e.title || e.textContent || e.placeholder || e.className);
    const inside = r.left >= p.left - 0.5 && r.right <= p.right + 0.5 && r.top >= p.top - 0.5 && r.bottom <= p.bottom + 0.5;
    assert.ok(inside, `${name} at ${JSON.stringify(r)} outside the panel ${JSON.stringify(p)}`);
  }
}

const PANELS = [
  ["reminder", async (page) => page.click('button[title="提醒"]')],
  ["colour", async (page) => page.click('button[title="颜色/透明度"]')],
  ["more", async (page) => page.click('button[title="更多"]')],
  ["groups", async (page) => {
    await page.click('button[title="更多"]');
    await page.click(".menu-item >> text=📁 分组…");
  }],
  ["password", async (page) => {
    await page.click('button[title="更多"]');
    await page.click(".menu-item >> text=🔒 加密此便签");
    await page.waitForSelector(".panel input[type=password]");
  }],
];

export const tests = [
  ...SIZES.map((size) => ({
    name: `at ${label(size)} all eight header buttons lie inside the note`,
    async run(h) {
      const page = await openAt(h, size, { source: "conflict:另一台电脑:x" }, { groups: [TEN_GROUPS[3]] });
      await page.evaluate(() => (window.__fake.notes.n1.groupId = "g3"));
      await page.evaluate(() => window.__quillpad.dispatch("note://changed", '"n1"'));
      assert.equal(await page.locator(".hbtn").count(), 8);
      assert.deepEqual(await outside(page, ".hbtn", ".note-card"), []);
      assert.deepEqual(await outside(page, ".note-header-info", ".note-card"), []);
    },
  })),
  ...SIZES.flatMap((size) => PANELS.map(([kind, open]) => ({
    name: `at ${label(size)} every control of the ${kind} panel lies inside the note`,
    async run(h) {
      const page = await openAt(h, size, {}, { groups: TEN_GROUPS });
      await open(page);
      await panelControlsInside(page);
    },
  }))),
  {
    name: "a group panel taller than the note scrolls, and 管理分组… is reached",
    async run(h) {
      const page = await openAt(h, SIZES[0], {}, { groups: TEN_GROUPS });
      await PANELS[3][1](page);
      const [scrollHeight, clientHeight] = await page.$eval(".panel", (p) => [p.scrollHeight, p.clientHeight]);
      assert.ok(scrollHeight > clientHeight, `panel ${scrollHeight} px in ${clientHeight} px`);
      await page.click(".menu-item >> text=管理分组…");
      assert.equal((await calls(page, "open_settings_cmd")).length, 1);
    },
  },
  {
    name: "the group chip takes the date's place when both do not fit, with the full text as tooltip",
    async run(h) {
      const groups = [{ id: "g1", name: "工作", color: null, sort: 0 }];
      // At 220 px even the chip alone is cut (with an ellipsis): the buttons come first.
      const cases = [[{ width: 420, height: 260, text: 1 }, true, true], [SIZES[1], false, true], [SIZES[0], false, false]];
      for (const [size, dateShown, chipWhole] of cases) {
        const page = await openAt(h, size, { groupId: "g1" }, { groups });
        await page.waitForSelector(".group-chip");
        const chip = await page.$eval(".group-chip", (c) => ({ whole: c.scrollWidth <= c.clientWidth, title: c.title }));
        const dateVisible = await page.$eval(".note-title", (t) => getComputedStyle(t).visibility === "visible");
        assert.equal(dateVisible, dateShown, `${label(size)}: date shown`);
        assert.equal(chip.whole, chipWhole, `${label(size)}: the chip is whole`);
        assert.equal(chip.title, dateShown ? "📁 工作" : "📁 工作 · 2025-03-07");
      }
    },
  },
];
