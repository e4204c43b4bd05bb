import assert from "node:assert/strict";
import { calls, makeNote, sleep, windowOps } from "./harness.mjs";

async function openNote(h, note = {}, scenario = {}, shownBy = ".note-card") {
  const page = await h.open("note/n1", { notes: [makeNote(note)], ...scenario });
  await page.waitForSelector(shownBy);
  return page;
}

const panelTitle = (page) => page.evaluate(() => document.querySelector(".panel .panel-title")?.textContent ?? null);
const menuItem = (page, text) => page.locator(".menu-item", { hasText: text });

export const tests = [
  {
    name: "header buttons open, close and switch panels",
    async run(h) {
      const page = await openNote(h);
      const steps = [["颜色/透明度", "颜色"], ["颜色/透明度", null], ["颜色/透明度", "颜色"], ["提醒", "到时提醒（弹窗 + 声音）"]];
      for (const [button, expected] of steps) {
        await page.click(`button[title="${button}"]`);
        assert.equal(await panelTitle(page), expected, `after ${button}`);
      }
    },
  },
  {
    name: "a panel opened near the right edge stays inside the window",
    async run(h) {
      const page = await openNote(h);
      await page.click('button[title="更多"]');
      const box = await page.locator(".panel").boundingBox();
      const width = page.viewportSize().width;
      assert.ok(box.x <= width - 270 && box.x >= 8, `panel left ${box.x}`);
      const button = await page.locator('button[title="更多"]').boundingBox();
      assert.equal(box.y, button.y + button.height + 6);
    },
  },
  {
    name: "a panel closes when the pointer leaves it",
    async run(h) {
      const page = await openNote(h);
      await page.click('button[title="颜色/透明度"]');
      await page.hover(".panel .colour-dot");
      await page.mouse.move(5, 280);
      assert.equal(await page.locator(".panel").count(), 0);
    },
  },
  {
    name: "Esc closes the open panel, the password panel too",
    async run(h) {
      const opens = [
        async (page) => page.click('button[title="颜色/透明度"]'),
        async (page) => page.click('button[title="提醒"]'),
        async (page) => {
          await page.click('button[title="更多"]');
          await menuItem(page, "🔒 加密此便签").click();
          await page.waitForSelector(".panel input[type=password]");
          await page.keyboard.type("abc");
        },
      ];
      for (const open of opens) {
        const page = await openNote(h);
        await open(page);
        assert.equal(await page.locator(".panel").count(), 1);
        await page.keyboard.press("Escape");
        assert.equal(await page.locator(".panel").count(), 0);
      }
    },
  },
  {
    name: "a press elsewhere in the note closes the panel; the password panel too, but not the pointer leaving it",
    async run(h) {
      const page = await openNote(h);
      await page.click('button[title="颜色/透明度"]');
      await page.click(".note-editor", { position: { x: 20, y: 100 } });
      assert.equal(await page.locator(".panel").count(), 0, "the colour panel stays open");
      await page.click('button[title="更多"]');
      await menuItem(page, "🔒 加密此便签").click();
      await page.waitForSelector(".panel input[type=password]");
      await page.mouse.move(5, 280);
      assert.equal(await page.locator(".panel").count(), 1, "leaving the password panel closed it");
      await page.click(".note-footer");
      assert.equal(await page.locator(".panel").count(), 0, "the password panel stays open");
    },
  },
  {
    name: "a translucent note paints its card opaque: the shell makes the whole window see-through",
    async run(h) {
      const page = await openNote(h, { opacity: 0.6 });
      const cardBackground = () => page.$eval(".note-card", (e) => getComputedStyle(e).backgroundColor);
      assert.equal(await cardBackground(), "rgb(255, 247, 194)");
      await page.click('button[title="颜色/透明度"]');
      await page.click(".preset >> text=85%");
      await page.mouse.move(5, 280);
      await sleep(100);
      assert.equal(await cardBackground(), "rgb(255, 247, 194)", "after an opacity change too");
    },
  },
  {
    name: "colour dots and opacity presets patch the note and repaint it",
    async run(h) {
      const page = await openNote(h);
      await page.click('button[title="颜色/透明度"]');
      await page.click('.colour-dot[title="天青蓝"]');
      await page.click(".preset >> text=85%");
      await sleep(50);
      const patches = (await calls(page, "patch_note_meta_cmd")).map((c) => c.args.patch);
      assert.deepEqual(patches, [{ color: "blue" }, { opacity: 0.85 }]);
      const background = await page.$eval(".note-card", (e) => getComputedStyle(e).backgroundColor);
      assert.equal(background, "rgb(205, 229, 255)", "blue, and opaque: the window carries the opacity");
      assert.equal(await panelTitle(page), "颜色", "the panel stays open");
    },
  },
  {
    name: "deleting takes two clicks, then destroys the window",
    async run(h) {
      const page = await openNote(h);
      await page.click('button[title="更多"]');
      await menuItem(page, "🗑 删除便签…").click();
      assert.deepEqual(await calls(page, "delete_note_cmd"), []);
      await menuItem(page, "⚠ 确认删除？").click();
      await page.waitForFunction(() => window.__fake.windowOps.includes("destroy"));
      assert.equal((await calls(page, "delete_note_cmd")).length, 1);
    },
  },
  {
    name: "a reminder preset is saved and shown in the footer",
    async run(h) {
      const page = await openNote(h);
      await page.click('button[title="提醒"]');
      await page.click("text=明天9点");
      await page.click("text=保存提醒");
      await page.waitForSelector(".toast.ok");
      const [call] = await calls(page, "set_reminder_cmd");
      const expected = new Date();
      expected.setDate(expected.getDate() + 1);
      expected.setHours(9, 0, 0, 0);
      assert.equal(call.args.remindAt, expected.getTime());
      assert.equal(await page.textContent(".toast"), "提醒已设置");
      assert.match(await page.textContent(".remind-chip"), /^⏰ \d+月\d+日 09:00$/);
      assert.equal(await page.locator(".bell-dot").count(), 1);
    },
  },
  {
    name: "clearing the reminder sends null",
    async run(h) {
      const page = await openNote(h, { remindAt: Date.now() + 3_600_000 });
      await page.click('button[title="提醒"]');
      assert.notEqual(await page.inputValue(".reminder-field >> nth=0"), "");
      await page.click("text=清除");
      await page.waitForSelector(".toast.ok");
      assert.equal((await calls(page, "set_reminder_cmd"))[0].args.remindAt, null);
      assert.equal(await page.textContent(".toast"), "提醒已清除");
    },
  },
  {
    name: "a half-typed or impossible reminder time is refused and changes nothing; only empty fields clear",
    async run(h) {
      const remindAt = Date.now() + 3_600_000;
      const fill = async (page, texts) => {
        for (const [i, text] of texts.entries()) await page.fill(`.reminder-field >> nth=${i}`, text);
      };
      for (const texts of [["2030", "", "07", "09", "05"], ["2030", "02", "30", "09", "05"], ["2030", "03", "07", "25", "00"]]) {
        const page = await openNote(h, { remindAt });
        await page.click('button[title="提醒"]');
        await fill(page, texts);
        await page.click("text=保存提醒");
        await page.waitForSelector(".toast.err");
        assert.equal(await page.textContent(".toast"), "提醒时间不完整或无效，提醒未改动", texts.join(","));
        assert.deepEqual(await calls(page, "set_reminder_cmd"), []);
        assert.equal(await page.locator(".panel").count(), 1, "the panel stays open");
      }
      const page = await openNote(h, { remindAt });
      await page.click('button[title="提醒"]');
      await fill(page, ["", "", "", "", ""]);
      await page.click("text=保存提醒");
      await page.waitForSelector(".toast.ok");
      assert.equal(await page.textContent(".toast"), "提醒已清除");
      assert.equal((await calls(page, "set_reminder_cmd"))[0].args.remindAt, null);
    },
  },
  {
    name: "the reminder fields read year, month, day and a 24-hour time, with no example values",
    async run(h) {
      const page = await openNote(h);
      await page.click('button[title="提醒"]');
      const fields = await page.$$eval(".reminder-field", (inputs) => inputs.map((i) => [i.type, i.value, i.placeholder]));
      assert.deepEqual(fields, Array(5).fill(["text", "", ""]));
      assert.equal(await page.textContent(".reminder-fields"), "年月日:");
      await page.click("text=今天18点");
      const values = await page.$$eval(".reminder-field", (inputs) => inputs.map((i) => i.value));
      const today = new Date();
      assert.deepEqual(values, [String(today.getFullYear()), String(today.getMonth() + 1).padStart(2, "0"),
        String(today.getDate()).padStart(2, "0"), "18", "00"]);
    },
  },
  {
    name: "the group panel assigns a group and shows its chip",
    async run(h) {
      const page = await openNote(h, {}, { groups: [{ id: "g1", name: "工作", color: null, sort: 0 }] });
      await page.click('button[title="更多"]');
      await menuItem(page, "📁 分组…").click();
      assert.equal(await panelTitle(page), "分配分组");
      await menuItem(page, "工作").click();
      await page.waitForSelector(".group-chip");
      assert.equal(await page.textContent(".group-chip"), "📁 工作");
      assert.equal((await calls(page, "assign_note_group_cmd"))[0].args.groupId, "g1");
    },
  },
  {
    name: "encrypting without a master password asks for one of at least 4 characters",
    async run(h) {
      const page = await openNote(h, { content: "secret" });
      await page.click('button[title="更多"]');
      await menuItem(page, "🔒 加密此便签").click();
      await page.waitForSelector("text=设置加密主密码（至少 4 位）");
      await page.fill('.panel input[type="password"]', "abc");
      await page.keyboard.press("Enter");
      assert.equal(await page.textContent(".toast"), "主密码至少 4 位");
      await page.fill('.panel input[type="password"]', "abcd");
      await page.click("text=确定并加密");
      await page.waitForSelector(".toast.ok");
      assert.equal(await page.textContent(".toast"), "已加密（主密码已就绪）");
      const [set] = await calls(page, "vault_set_password_cmd");
      assert.deepEqual(set.args, { oldPassword: null, newPassword: "abcd" });
      assert.equal(await page.textContent(".note-footer"), "🔒 已加密desk-1");
    },
  },
  {
    name: "encrypting while the vault is locked is refused with a hint",
    async run(h) {
      const page = await openNote(h, {}, { vault: { hasPassword: true, unlocked: false, password: "pw12" } });
      await page.click('button[title="更多"]');
      await menuItem(page, "🔒 加密此便签").click();
      await page.waitForSelector(".toast.err");
      assert.equal(await page.textContent(".toast"), "请先在设置中解锁主密码");
      assert.deepEqual(await calls(page, "vault_encrypt_note_cmd"), []);
      assert.equal(await page.locator(".panel").count(), 0);
    },
  },
  {
    name: "a locked note unlocks with the master password",
    async run(h) {
      const note = { encrypted: true, locked: true, content: "", plain: "the secret" };
      const page = await openNote(h, note, { vault: { hasPassword: true, unlocked: false, password: "pw12" } });
      await page.fill(".lock-input", "wrong");
      await page.keyboard.press("Enter");
      await page.waitForSelector(".toast.err");
      assert.equal(await page.textContent(".toast"), "加密错误: 主密码错误");
      await page.fill(".lock-input", "pw12");
      await page.click('.lock-buttons button:text-is("解锁")');
      await page.waitForSelector(".note-editor");
      assert.equal(await page.inputValue(".note-editor"), "the secret");
      assert.equal(await page.textContent(".toast"), "已解锁");
    },
  },
  {
    name: "a folded strip unfolds on hover and an unfolded docked note refolds 500 ms after the pointer leaves",
    async run(h) {
      const page = await openNote(h, { collapsed: true, edge: "left", content: "abcdefgh\n\n[x] done!" }, {}, ".note-strip");
      const widths = await page.$$eval(".strip-mark", (marks) => marks.map((m) => m.getBoundingClientRect().width));
      assert.deepEqual(widths.map((w) => Math.round(w * 10) / 10), [14.8, 15.9]);
      await page.hover(".note-strip");
      await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "expand_note_cmd"));
      await page.evaluate(() => (window.__fake.notes.n1.collapsed = false));
      await page.evaluate(() => window.__quillpad.dispatch("note://changed", '"n1"'));
      await page.waitForSelector(".note-card");
      await page.$eval(".note-view", (view) => view.dispatchEvent(new MouseEvent("mouseleave")));
      await sleep(300);
      assert.deepEqual(await calls(page, "recollapse_note_cmd"), []);
      await sleep(400);
      assert.equal((await calls(page, "recollapse_note_cmd")).length, 1);
    },
  },
  {
    name: "each entry of the pointer into the strip asks to unfold once",
    async run(h) {
      const page = await openNote(h, { collapsed: true, edge: "left" }, {}, ".note-strip");
      const expandsAfter = async (step, count) => {
        await step();
        await page.waitForFunction((n) => window.__fake.calls.filter((c) => c.command === "expand_note_cmd").length >= n, count, { timeout: 3000 });
        await sleep(100);
        assert.equal((await calls(page, "expand_note_cmd")).length, count);
      };
      await expandsAfter(() => page.mouse.move(20, 20), 1);
      await expandsAfter(() => page.mouse.move(30, 40), 1);
      await page.$eval(".note-strip", (strip) => strip.dispatchEvent(new MouseEvent("mouseleave")));
      await expandsAfter(() => page.mouse.move(20, 20), 2);
    },
  },
  {
    name: "a pointer back over the unfolded note within 500 ms keeps it unfolded",
    async run(h) {
      const page = await openNote(h, { collapsed: false, edge: "left" });
      await page.$eval(".note-view", (view) => view.dispatchEvent(new MouseEvent("mouseleave")));
      await sleep(300);
      await page.$eval(".note-view", (view) => view.dispatchEvent(new MouseEvent("mouseenter")));
      await sleep(500);
      assert.deepEqual(await calls(page, "recollapse_note_cmd"), []);
    },
  },
  {
    name: "a note unfolded away from the pointer folds again 500 ms later; one unfolded under it stays",
    async run(h) {
      for (const [pointerLeftFirst, refolds] of [[true, 1], [false, 0]]) {
        const page = await openNote(h, { collapsed: true, edge: "left" }, {}, ".note-strip");
        await page.hover(".note-strip");
        await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "expand_note_cmd"));
        // The pointer moves off the strip before the note has unfolded elsewhere.
        if (pointerLeftFirst) await page.$eval(".note-view", (view) => view.dispatchEvent(new MouseEvent("mouseleave")));
        const unfoldedAt = await page.evaluate(() => {
          window.__fake.notes.n1.collapsed = false;
          window.__quillpad.dispatch("note://changed", '"n1"');
          return performance.now();
        });
        await page.waitForSelector(".note-card");
        await sleep(900);
        const refoldCalls = await calls(page, "recollapse_note_cmd");
        assert.equal(refoldCalls.length, refolds, `pointer left first: ${pointerLeftFirst}`);
        for (const call of refoldCalls) assert.ok(call.at - unfoldedAt >= 500, `folded after ${call.at - unfoldedAt} ms`);
      }
    },
  },
  {
    name: "a strip drawn under a resting pointer does not unfold by itself",
    async run(h) {
      const page = await openNote(h, { collapsed: false, edge: "left" });
      await page.mouse.move(60, 60);
      await page.evaluate(() => {
        window.__fake.notes.n1.collapsed = true;
        window.__quillpad.dispatch("note://changed", '"n1"');
      });
      await page.waitForSelector(".note-strip");
      // The window still has the note's size: the page reports the pointer entering the strip.
      await page.$eval(".note-strip", (strip) => strip.dispatchEvent(new MouseEvent("mouseenter")));
      await sleep(200);
      assert.deepEqual(await calls(page, "expand_note_cmd"), []);
      await sleep(400);
      await page.mouse.move(64, 70);
      await page.waitForFunction(() => window.__fake.calls.some((c) => c.command === "expand_note_cmd"));
      assert.equal((await calls(page, "expand_note_cmd")).length, 1);
    },
  },
  {
    name: "an unfolded docked note being dragged by its header does not refold",
    async run(h) {
      const page = await openNote(h, { collapsed: false, edge: "left" });
      // The window manager's pointer grab reaches the page as a leave with the button held.
      await page.$eval(".note-view", (view) =>
        view.dispatchEvent(new MouseEvent("mouseleave", { buttons: 1 })),
      );
      await sleep(700);
      assert.deepEqual(await calls(page, "recollapse_note_cmd"), []);
    },
  },
];
