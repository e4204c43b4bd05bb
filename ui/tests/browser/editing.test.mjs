import assert from "node:assert/strict";
import { calls, dispatch, makeNote, sleep, windowOps } from "./harness.mjs";

async function openEditor(h, note = {}, scenario = {}) {
  const page = await h.open("note/n1", { notes: [makeNote(note)], ...scenario });
  await page.waitForSelector(".note-editor");
  return page;
}

const stores = async (page) => (await calls(page, "save_note_content_cmd")).map((c) => c.args.content);
const editorText = (page) => page.inputValue(".note-editor");

// Headless chromium keeps every page focused, so the desktop taking the focus
// away is played out here: the field stays active but gets its blur event.
function leaveWindow() {
  document.hasFocus = () => false;
  document.activeElement.dispatchEvent(new FocusEvent("blur"));
}

export const tests = [
  {
    name: "start reads the note, then the groups, then reports the view ready",
    async run(h) {
      const page = await openEditor(h, { content: "hello" });
      await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "note_ready_cmd"));
      const sequence = (await calls(page)).map((c) => `${c.command}:${c.args.id ?? ""}`);
      assert.deepEqual(sequence.slice(0, 3), ["get_note_cmd:n1", "list_groups_cmd:", "note_ready_cmd:n1"]);
      assert.equal(await editorText(page), "hello");
    },
  },
  {
    name: "typing three characters stores once, 600 ms after the last key",
    async run(h) {
      const page = await openEditor(h);
      await page.click(".note-editor");
      await page.keyboard.type("abc", { delay: 120 });
      await sleep(400);
      assert.deepEqual(await stores(page), [], "nothing is stored while the pause is short");
      await sleep(600);
      const [store, ...more] = await calls(page, "save_note_content_cmd");
      assert.equal(store.args.content, "abc");
      assert.deepEqual(more, []);
      const lastKeyAt = await page.evaluate(() => window.__fake.lastKeyAt);
      const delay = store.at - lastKeyAt;
      assert.ok(delay >= 595 && delay < 900, `stored ${delay} ms after the last key`);
    },
  },
  {
    name: "typing and then clicking elsewhere stores at once",
    async run(h) {
      const page = await openEditor(h);
      await page.click(".note-editor");
      await page.keyboard.type("hi");
      await page.click(".note-footer");
      await sleep(100);
      assert.deepEqual(await stores(page), ["hi"]);
      await sleep(700);
      assert.deepEqual(await stores(page), ["hi"], "the pending timer was cancelled by the store");
    },
  },
  {
    name: "a failed store keeps the text dirty and the next blur stores it",
    async run(h) {
      const page = await openEditor(h, {}, { failures: { save_note_content_cmd: ["数据库错误: database is locked"] } });
      await page.click(".note-editor");
      await page.keyboard.type("x");
      await page.click(".note-footer");
      await page.waitForSelector(".toast.err");
      assert.equal(await page.textContent(".toast"), "数据库错误: database is locked");
      await page.click(".note-editor");
      await page.click(".note-footer");
      await sleep(100);
      assert.deepEqual(await stores(page), ["x", "x"]);
      assert.equal(await page.evaluate(() => window.__fake.notes.n1.content), "x");
    },
  },
  ...[
    { leave: null, expected: "mine", what: "keeps the text being typed" },
    { leave: "field", expected: "remote", what: "replaces the text after the editor lost focus" },
    { leave: "window", expected: "remote", what: "replaces the text after the window lost focus" },
  ].map(({ leave, expected, what }) => ({
    name: `a change from elsewhere ${what}`,
    async run(h) {
      const page = await openEditor(h);
      await page.click(".note-editor");
      await page.keyboard.type("mine");
      if (leave === "field") await page.click(".note-footer");
      if (leave === "window") await page.evaluate(leaveWindow);
      await sleep(50);
      await page.evaluate(() => (window.__fake.notes.n1.content = "remote"));
      await dispatch(page, "note://changed", "n1");
      await sleep(100);
      assert.equal(await editorText(page), expected);
    },
  })),
  {
    name: "a change event for another note is not re-read",
    async run(h) {
      const page = await openEditor(h);
      await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "note_ready_cmd"));
      await dispatch(page, "note://changed", "other");
      await sleep(100);
      assert.equal((await calls(page, "get_note_cmd")).length, 1);
    },
  },
  {
    name: "a re-read of a note that is gone destroys the window",
    async run(h) {
      const page = await openEditor(h);
      await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "note_ready_cmd"));
      await page.evaluate(() => delete window.__fake.notes.n1);
      await dispatch(page, "note://changed", "n1");
      await page.waitForFunction(() => window.__fake.windowOps.includes("destroy"));
    },
  },
  {
    name: "a note that cannot be read shows the load-error page",
    async run(h) {
      const page = await h.open("note/missing", { notes: [] });
      await page.waitForSelector(".load-error");
      assert.equal(await page.textContent(".load-error"), "⚠ 便签加载失败：便签不存在");
    },
  },
  {
    name: "markup in texts from the core is shown as text",
    async run(h) {
      const markup = '<b>bold</b><img src=x onerror="window.__pwned=1">';
      const page = await openEditor(h, { content: markup, device: "<i>pc</i>", groupId: "g1" }, {
        groups: [{ id: "g1", name: "<u>team</u>", color: null, sort: 0 }],
      });
      await sleep(100);
      assert.equal(await editorText(page), markup);
      assert.equal(await page.textContent(".note-device"), "<i>pc</i>");
      assert.equal(await page.textContent(".group-chip"), "📁 <u>team</u>");
      assert.equal(await page.evaluate(() => document.querySelectorAll("b, i, u, img").length), 0);
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
    },
  },
  ...[
    { size: 32, button: "字号 +", expected: 32 },
    { size: 11, button: "字号 -", expected: 11 },
    { size: 14, button: "字号 +", expected: 15 },
  ].map(({ size, button, expected }) => ({
    name: `"${button}" at size ${size} gives ${expected}`,
    async run(h) {
      const page = await openEditor(h, { fontSize: size });
      await page.click(`button[title="${button}"]`);
      await sleep(100);
      assert.equal(await page.$eval(".note-editor", (e) => getComputedStyle(e).fontSize), `${expected}px`);
      const patches = (await calls(page, "patch_note_meta_cmd")).map((c) => c.args.patch.fontSize);
      assert.deepEqual(patches, expected === size ? [] : [expected]);
    },
  })),
  {
    name: "hiding stores the pending text first, then hides the window",
    async run(h) {
      const page = await openEditor(h);
      await page.click(".note-editor");
      await page.keyboard.type("keep");
      await page.click('button[title^="隐藏"]');
      await page.waitForFunction(() => window.__fake.windowOps.includes("hide"));
      assert.deepEqual(await stores(page), ["keep"]);
    },
  },
  {
    name: "a press on the header drags the window, a press on its buttons does not",
    async run(h) {
      const page = await openEditor(h);
      await page.click('button[title="置顶"]');
      await page.click(".note-title");
      await page.mouse.click(200, 200, { button: "right" });
      await sleep(50);
      assert.deepEqual((await windowOps(page)).filter((op) => op === "startDrag"), ["startDrag"]);
      assert.equal((await calls(page, "patch_note_meta_cmd"))[0].args.patch.pinned, true);
    },
  },
  {
    name: "the editing field has the text cursor before the view reports ready, so typing at once is stored",
    async run(h) {
      const cases = [
        [{ content: "abc" }, "note-editor", "abcxy"],
        [{ todo: true, content: "[x] a\nb" }, "check-text", "[x] axy\nb"],
        [{ readonly: true }, "", null],
      ];
      for (const [note, focused, stored] of cases) {
        const page = await h.open("note/n1", { notes: [makeNote(note)] });
        await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "note_ready_cmd"));
        const atReady = await page.evaluate(() => window.__fake.focusAtReady);
        assert.equal(/note-editor|check-text/.exec(atReady ?? "")?.[0] ?? "", focused, `focus at ready: ${atReady}`);
        if (stored === null) continue;
        await page.keyboard.type("xy");
        await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "save_note_content_cmd"));
        assert.deepEqual(await stores(page), [stored]);
      }
    },
  },
  {
    name: "a long note gets the text cursor at its end but is shown from its top",
    async run(h) {
      const content = Array.from({ length: 60 }, (_, i) => `line ${i}`).join("\n");
      const page = await h.open("note/n1", { notes: [makeNote({ content })] });
      await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "note_ready_cmd"));
      const [scrollTop, caret] = await page.$eval(".note-editor", (e) => [e.scrollTop, e.selectionStart]);
      assert.equal(scrollTop, 0);
      assert.equal(caret, content.length);
    },
  },
  {
    name: "steady typing without a 600 ms pause is still stored every 2 s",
    async run(h) {
      const page = await openEditor(h);
      await page.click(".note-editor");
      const firstKeyAt = await page.evaluate(() => performance.now());
      await page.keyboard.type("abcdefghijklmnopqrstuvwxyz", { delay: 180 });
      const storesAt = (await calls(page, "save_note_content_cmd")).map((c) => c.at - firstKeyAt);
      assert.ok(storesAt.length >= 2, `stored at ${storesAt.map(Math.round)} ms`);
      assert.ok(storesAt[0] >= 1950 && storesAt[0] < 2400, `first store ${Math.round(storesAt[0])} ms after the first key`);
      assert.ok(storesAt[1] - storesAt[0] < 2400, `second store ${Math.round(storesAt[1] - storesAt[0])} ms after the first`);
      const [first] = await stores(page);
      assert.ok("abcdefghijklmnopqrstuvwxyz".startsWith(first) && first.length >= 8, `first store ${first}`);
    },
  },
  {
    name: "changes announced while the user types steadily are read once typing pauses, typed text kept",
    async run(h) {
      const page = await openEditor(h);
      await page.click(".note-editor");
      const reads = async () => (await calls(page, "get_note_cmd")).length;
      const before = await reads();
      const typing = page.keyboard.type("abcdefghijklmnopqrst", { delay: 150 });
      await sleep(1000);
      await page.evaluate(() => {
        window.__fake.notes.n1.color = "blue";
        window.__quillpad.dispatch("note://changed", '"n1"');
      });
      await typing;
      assert.equal(await reads(), before, "read back while typing");
      assert.ok((await calls(page, "save_note_content_cmd")).length >= 1, "the 2 s store did not run");
      await page.waitForFunction(() => document.querySelector(".note-view").style.getPropertyValue("--nb-solid") === "#CDE5FF");
      assert.equal(await editorText(page), "abcdefghijklmnopqrst");
    },
  },
];
