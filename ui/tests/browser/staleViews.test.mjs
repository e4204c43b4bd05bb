// Views that follow changes made elsewhere, and windows that come up once drawn.
import assert from "node:assert/strict";
import { calls, dispatch, makeNote, sleep, windowOps } from "./harness.mjs";

const WORK = { id: "g1", name: "工作", color: null, sort: 0 };

export const tests = [
  {
    name: "an open note's chip and group menu follow groups://changed",
    async run(h) {
      const page = await h.open("note/n1", { notes: [makeNote({ groupId: "g1" })], groups: [WORK] });
      await page.waitForSelector(".group-chip");
      await page.evaluate(() => {
        window.__fake.groups = [{ id: "g1", name: "学习", color: null, sort: 0 }, { id: "g2", name: "生活", color: null, sort: 1 }];
      });
      await dispatch(page, "groups://changed", "g1");
      await page.waitForFunction(() => document.querySelector(".group-chip")?.textContent === "📁 学习");
      await page.click('button[title="更多"]');
      await page.click(".menu-item >> text=📁 分组…");
      assert.deepEqual(await page.$$eval(".menu-item", (items) => items.map((i) => i.textContent)), ["无分组", "学习", "生活", "管理分组…"]);
    },
  },
  {
    name: "the settings' vault block follows vault://changed",
    async run(h) {
      const page = await h.open("settings", { vault: { hasPassword: true, unlocked: false, password: "pw12" } }, { width: 720, height: 540 });
      await page.waitForSelector("text=🔒 已设置未解锁");
      await page.evaluate(() => (window.__fake.vault.unlocked = true));
      await dispatch(page, "vault://changed", true);
      await page.waitForSelector("text=✅ 已解锁");
    },
  },
  {
    name: "the notes list with a group that holds no note says so",
    async run(h) {
      const scenario = { notes: [makeNote({ content: "无分组的便签" })], groups: [WORK] };
      const page = await h.open("list", scenario, { width: 520, height: 640 });
      await page.waitForSelector(".list-row");
      await page.click(".list-chip >> text=工作");
      assert.equal(await page.textContent(".list-empty"), "这个分组里还没有便签");
      await page.click(".list-chip >> text=全部");
      await page.evaluate(() => (window.__fake.notes = {}));
      await dispatch(page, "note://changed", "n1");
      await page.waitForSelector(".list-empty");
      assert.equal(await page.textContent(".list-empty"), "还没有便签");
    },
  },
  {
    name: "the settings window and the notes list are shown by their page once drawn, also when reading failed",
    async run(h) {
      for (const [route, failures] of [["settings", {}], ["settings", { get_app_info_cmd: ["IO 错误: 读不到"] }], ["list", {}]]) {
        const page = await h.open(route, { failures }, { width: 720, height: 540 });
        await page.waitForFunction(() => window.__fake.windowOps.includes("setFocus"), null, { timeout: 3000 });
        const ops = await windowOps(page);
        assert.ok(ops.indexOf("show") >= 0 && ops.indexOf("show") < ops.indexOf("setFocus"), `${route}: ${ops}`);
        if (failures.get_app_info_cmd) assert.equal(await page.textContent(".toast"), "IO 错误: 读不到");
      }
    },
  },
  {
    name: "a docked note unfolded by the core on its own (a reminder's 打开便签) does not fold again by itself",
    async run(h) {
      const page = await h.open("note/n1", { notes: [makeNote({ collapsed: true, edge: "left" })] });
      await page.waitForSelector(".note-strip");
      await page.evaluate(() => {
        window.__fake.notes.n1.collapsed = false;
        window.__quillpad.dispatch("note://changed", '"n1"');
      });
      await page.waitForSelector(".note-card");
      await sleep(900);
      assert.deepEqual(await calls(page, "recollapse_note_cmd"), []);
    },
  },
  {
    name: "group names longer than 40 characters are refused in the settings before anything is sent",
    async run(h) {
      const page = await h.open("settings", { groups: [WORK] }, { width: 720, height: 540 });
      await page.click('.side-tab:has-text("分组")');
      await page.fill('input[placeholder="新分组名称"]', "组".repeat(41));
      await page.keyboard.press("Enter");
      await page.waitForSelector(".toast.err");
      assert.equal(await page.textContent(".toast"), "分组名不能超过 40 个字符");
      await page.click("text=改名");
      await page.fill(".dialog input", "名".repeat(41));
      await page.click('.dialog button:text-is("确定")');
      await sleep(100);
      assert.deepEqual(await calls(page, "upsert_group_cmd"), []);
      await page.fill('input[placeholder="新分组名称"]', "组".repeat(40));
      await page.keyboard.press("Enter");
      await page.waitForSelector(".toast.ok");
      assert.equal((await calls(page, "upsert_group_cmd")).length, 1);
    },
  },
];
