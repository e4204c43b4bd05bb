import assert from "node:assert/strict";
import { dispatch, makeNote, sleep } from "./harness.mjs";

const radius = (page) => page.$eval(".note-card", (card) => getComputedStyle(card).borderTopLeftRadius);

export const tests = [
  {
    name: "the document is zh-CN, titled, and routes it does not know are blank and transparent",
    async run(h) {
      for (const hash of ["", "unknown", "settings/x"]) {
        const page = await h.open(hash);
        assert.equal(await page.getAttribute("html", "lang"), "zh-CN");
        assert.equal(await page.title(), "Tacklo Quillpad");
        const view = await page.$eval("#app > .blank-view", (e) => getComputedStyle(e).backgroundColor);
        const body = await page.$eval("body", (e) => getComputedStyle(e).backgroundColor);
        assert.deepEqual([view, body], ["rgba(0, 0, 0, 0)", "rgba(0, 0, 0, 0)"], `hash ${JSON.stringify(hash)}`);
      }
    },
  },
  {
    name: "corners are square while the screen is not composited, round when it is",
    async run(h) {
      const page = await h.open("note/n1", { notes: [makeNote()], composited: false });
      await page.waitForSelector(".note-card");
      await sleep(50);
      assert.equal(await radius(page), "0px");
      await dispatch(page, "shell://composited", true);
      assert.equal(await radius(page), "10px");
    },
  },
  {
    name: "the fake core refuses a command it does not know, as the core does",
    async run(h) {
      const page = await h.open("", {});
      const refusal = await page.evaluate(() =>
        window.__fake.send("quillpad", JSON.stringify({ command: "get_notes_cmd", args: {} }))
          .then(() => "answered", (err) => err.message),
      );
      assert.equal(refusal, "command get_notes_cmd not found");
      // The refusal is reported as a page error so that any other test sending it fails.
      assert.deepEqual(h.errors.splice(0), ["command get_notes_cmd not found"]);
    },
  },
  {
    name: "a newer toast replaces the older and is shown for the full delay",
    async run(h) {
      const page = await h.open("note/n1", {
        notes: [makeNote()],
        failures: { save_note_content_cmd: ["第一条", "第二条"] },
      });
      await page.waitForSelector(".note-editor");
      for (const key of ["a", "b"]) {
        await page.click(".note-editor");
        await page.keyboard.type(key);
        await page.click(".note-footer");
        if (key === "a") await sleep(1500);
      }
      await sleep(1800);
      assert.deepEqual(await page.$$eval(".toast", (ts) => ts.map((t) => t.textContent)), ["第二条"]);
      await sleep(1000);
      assert.equal(await page.locator(".toast").count(), 0);
    },
  },
];
