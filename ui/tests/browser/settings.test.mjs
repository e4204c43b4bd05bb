import assert from "node:assert/strict";
import { calls, sleep } from "./harness.mjs";

async function openSettings(h, scenario = {}) {
  const page = await h.open("settings", scenario, { width: 720, height: 540 });
  await page.waitForFunction(() => window.__fake.windowOps.includes("setFocus"));
  return page;
}

const toastText = async (page) => {
  await page.waitForSelector(".toast");
  return page.textContent(".toast");
};
const tab = (page, name) => page.click(`.side-tab:has-text("${name}")`);

export const tests = [
  {
    name: "start reads everything in order, then shows and focuses the window",
    async run(h) {
      const page = await openSettings(h);
      const names = (await calls(page)).map((c) => c.command);
      assert.deepEqual(names, [
        "get_app_info_cmd", "get_config_cmd", "vault_status_cmd", "sync_status_cmd", "templates_status_cmd", "list_groups_cmd",
      ]);
      assert.equal(await page.textContent(".logo-version"), "Quillpad v1.0.0");
    },
  },
  {
    name: "drop-down lists draw their arrow, clear of the chosen text",
    async run(h) {
      const page = await openSettings(h);
      const looks = await page.$$eval("select", (lists) => lists.map((list) => {
        const style = getComputedStyle(list);
        return [style.backgroundImage.startsWith('url("data:image/svg+xml'), style.backgroundRepeat, style.paddingRight];
      }));
      assert.deepEqual(looks, [[true, "no-repeat", "30px"], [true, "no-repeat", "30px"]]);
    },
  },
  {
    name: "choosing 禁用 as hotkey and saving stores an empty hotkey, other members unchanged",
    async run(h) {
      const page = await openSettings(h);
      await page.selectOption("select >> nth=0", { label: "禁用" });
      await page.click("text=保存通用设置");
      assert.equal(await toastText(page), "已保存");
      const [save] = await calls(page, "save_general_config_cmd");
      assert.equal(save.args.general.hotkey, "");
      assert.equal(save.args.general.defaultOpacity, 0.98);
    },
  },
  ...[
    { result: [3, 0], text: "同步完成：应用 3 条" },
    { result: [3, 2], text: "同步完成：应用 3 条，产生冲突副本 2 条" },
  ].map(({ result, text }) => ({
    name: `a sync answered ${JSON.stringify(result)} reports "${text}"`,
    async run(h) {
      const page = await openSettings(h, { syncResult: result });
      await tab(page, "多端同步");
      await page.click("text=立即同步");
      assert.equal(await toastText(page), text);
    },
  })),
  {
    name: "a manual sync on a missing folder says so in an error toast and the status line keeps the error",
    async run(h) {
      const error = "同步错误: 同步目录不存在或不是文件夹: /mnt/share";
      const page = await openSettings(h, { failures: { sync_now_cmd: [error] }, syncError: error });
      await tab(page, "多端同步");
      await page.click("text=立即同步");
      assert.equal(await toastText(page), error);
      assert.ok(await page.$eval(".toast", (t) => t.classList.contains("err")));
      assert.equal(await page.textContent(".sync-status"), `上次同步失败：${error}`);
    },
  },
  {
    name: "the sync folder field says nothing on focus and shows an error only once something invalid is typed",
    async run(h) {
      const page = await openSettings(h);
      await tab(page, "多端同步");
      const field = 'input[placeholder$="或本地测试目录"]';
      await page.click(field);
      await sleep(200);
      assert.equal(await page.$(".toast"), null);
      assert.equal(await page.$(".field-error"), null);
      await page.fill(field, "notes");
      assert.equal(await page.textContent(".field-error"), "同步域目录须为完整路径，例如 \\\\服务器\\共享\\quillpad 或 /home/用户/同步");
      await page.fill(field, "/srv/quillpad");
      assert.equal(await page.$(".field-error"), null);
    },
  },
  {
    name: "a group name of only blanks adds nothing; a real one is added with the next sort position",
    async run(h) {
      const page = await openSettings(h, { groups: [{ id: "g1", name: "工作", color: null, sort: 0 }] });
      await tab(page, "分组");
      await page.fill('input[placeholder="新分组名称"]', "   ");
      await page.click('button:text-is("添加")');
      await sleep(100);
      assert.deepEqual(await calls(page, "upsert_group_cmd"), []);
      await page.fill('input[placeholder="新分组名称"]', " 生活 ");
      await page.keyboard.press("Enter");
      assert.equal(await toastText(page), "分组已添加");
      assert.deepEqual((await calls(page, "upsert_group_cmd"))[0].args.group, { id: "", name: "生活", color: null, sort: 1 });
      assert.equal(await page.locator(".group-row").count(), 2);
    },
  },
  {
    name: "renaming a group to its own name or cancelling sends nothing",
    async run(h) {
      const page = await openSettings(h, { groups: [{ id: "g1", name: "工作", color: null, sort: 0 }] });
      await tab(page, "分组");
      // The in-page dialog: 确定 or Enter takes the name, 取消 or Esc cancel (and leave the window open).
      for (const [answer, finish] of [["工作", "确定"], [null, "取消"], [null, "Escape"], ["学习", "Enter"]]) {
        await page.click("text=改名");
        await page.waitForSelector(".dialog");
        if (answer !== null) await page.fill(".dialog input", answer);
        if (finish === "Escape" || finish === "Enter") await page.keyboard.press(finish);
        else await page.click(`.dialog button:text-is("${finish}")`);
        assert.equal(await page.locator(".dialog").count(), 0, `the dialog stays after ${finish}`);
        await sleep(100);
      }
      assert.ok(!(await page.evaluate(() => window.__fake.windowOps)).includes("close"), "Esc closed the window");
      const renames = (await calls(page, "upsert_group_cmd")).map((c) => c.args.group);
      assert.deepEqual(renames, [{ id: "g1", name: "学习", color: null, sort: 0 }]);
    },
  },
  {
    name: "changing the password with an empty old-password field sends null and shows the refusal",
    async run(h) {
      const page = await openSettings(h, { vault: { hasPassword: true, unlocked: false, password: "pw12" } });
      await page.fill('input[placeholder="新主密码"]', "newpw");
      await page.click("text=更换主密码");
      assert.equal(await toastText(page), "加密错误: 请输入旧主密码");
      assert.deepEqual((await calls(page, "vault_set_password_cmd"))[0].args, { oldPassword: null, newPassword: "newpw" });
      assert.equal(await page.inputValue('input[placeholder="新主密码"]'), "newpw", "the fields keep their text");
    },
  },
  ...[
    { vault: { hasPassword: false }, state: "未设置", buttons: ["设置主密码"] },
    { vault: { hasPassword: true, unlocked: false, password: "pw12" }, state: "🔒 已设置未解锁", buttons: ["更换主密码", "解锁"] },
    { vault: { hasPassword: true, unlocked: true, password: "pw12" }, state: "✅ 已解锁", buttons: ["更换主密码", "锁定"] },
  ].map(({ vault, state, buttons }) => ({
    name: `the vault block for ${state}`,
    async run(h) {
      const page = await openSettings(h, { vault });
      assert.match(await page.textContent(".vault-block .hint"), new RegExp(`状态：${state}`));
      assert.deepEqual(await page.$$eval(".vault-row button", (bs) => bs.map((b) => b.textContent)), buttons);
    },
  })),
  {
    name: "unlocking uses the new-password field",
    async run(h) {
      const page = await openSettings(h, { vault: { hasPassword: true, unlocked: false, password: "pw12" } });
      await page.fill('input[placeholder="新主密码"]', "pw12");
      await page.click('.vault-row button:text-is("解锁")');
      assert.equal(await toastText(page), "主密码已解锁");
      assert.deepEqual((await calls(page, "vault_unlock_cmd"))[0].args, { password: "pw12" });
    },
  },
  {
    name: "unsaved fields keep their text across tab switches and nothing is sent",
    async run(h) {
      const page = await openSettings(h, { vault: { hasPassword: true, unlocked: false, password: "pw12" } });
      const fields = [
        { tab: "通用", field: 'input[placeholder="旧主密码"]', text: "old-typed" },
        { tab: "通用", field: 'input[placeholder="新主密码"]', text: "new-typed" },
        { tab: "通用", field: "input[type=number]", text: "2" },
        { tab: "多端同步", field: "input[type=number]", text: "4" },
        { tab: "分组", field: 'input[placeholder="新分组名称"]', text: "草稿" },
      ];
      for (const { tab: name, field, text } of fields) {
        await tab(page, name);
        await page.fill(field, text);
      }
      for (const { tab: name, field, text } of fields) {
        await tab(page, "关于");
        await tab(page, name);
        assert.equal(await page.inputValue(field), text, `${name} ${field}`);
      }
      const sent = (await calls(page)).map((c) => c.command).filter((c) => /save|vault_set|vault_unlock|upsert/.test(c));
      assert.deepEqual(sent, []);
    },
  },
  ...[
    { name: "多端同步", command: "sync_now_cmd", idle: "立即同步", busy: "同步中…" },
    { name: "企业下发", command: "templates_pull_cmd", idle: "同步模板", busy: "拉取中…" },
  ].map(({ name, command, idle, busy }) => ({
    name: `a running ${command} keeps its button disabled across tab switches`,
    async run(h) {
      const page = await openSettings(h, { delays: { [command]: 1500 } });
      await tab(page, name);
      await page.click(`button:text-is("${idle}")`);
      await tab(page, "关于");
      await tab(page, name);
      const button = page.locator(`button:text-is("${busy}")`);
      assert.equal(await button.isDisabled(), true);
      await page.locator(`button:text-is("${idle}")`).waitFor();
      assert.equal(await page.locator(`button:text-is("${idle}")`).isEnabled(), true);
      assert.equal((await calls(page, command)).length, 1);
    },
  })),
  ...[
    { name: "通用", text: "33", save: "保存通用设置", error: "新便签默认字号须为 11 到 32 之间的整数" },
    { name: "通用", text: "12.5", save: "保存通用设置", error: "新便签默认字号须为 11 到 32 之间的整数" },
    { name: "多端同步", text: "0", save: "保存同步配置", error: "拉取轮询间隔须为 1 到 60 之间的整数" },
    { name: "多端同步", text: "", save: "保存同步配置", error: "拉取轮询间隔须为 1 到 60 之间的整数" },
  ].map(({ name, text, save, error }) => ({
    name: `${name}: the number ${JSON.stringify(text)} is refused in Chinese before anything is sent`,
    async run(h) {
      const page = await openSettings(h);
      await tab(page, name);
      await page.fill("input[type=number]", text);
      await page.click(`text=${save}`);
      assert.equal(await toastText(page), error);
      assert.deepEqual((await calls(page)).filter((c) => c.command.startsWith("save_")), []);
    },
  })),
  ...[
    { name: "通用", text: "32", save: "保存通用设置", command: "save_general_config_cmd", member: ["general", "defaultFontSize"] },
    { name: "多端同步", text: "60", save: "保存同步配置", command: "save_sync_config_cmd", member: ["sync", "intervalSec"] },
  ].map(({ name, text, save, command, member: [section, key] }) => ({
    name: `${name}: a whole number in range is stored as a number`,
    async run(h) {
      const page = await openSettings(h);
      await tab(page, name);
      await page.fill("input[type=number]", text);
      await page.click(`text=${save}`);
      await page.waitForSelector(".toast.ok");
      assert.equal((await calls(page, command))[0].args[section][key], Number(text));
    },
  })),
];
