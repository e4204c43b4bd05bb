// The settings window and the notes list as windows: keys, showing, staying current.
import assert from "node:assert/strict";
import { calls, windowOps } from "./harness.mjs";

const ROUTES = [["settings", { width: 720, height: 540 }], ["list", { width: 520, height: 640 }]];

async function openWindow(h, route, scenario = {}) {
  const page = await h.open(route, scenario, ROUTES.find(([r]) => r === route)[1]);
  await page.waitForFunction(() => window.__fake.windowOps.includes("setFocus"));
  return page;
}

export const tests = [
  ...ROUTES.map(([route]) => ({
    name: `Esc closes the ${route} window`,
    async run(h) {
      const page = await openWindow(h, route);
      assert.ok(!(await windowOps(page)).includes("close"));
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => window.__fake.windowOps.includes("close"));
    },
  })),
  {
    name: "Enter in a master password field submits it: sets a new password, unlocks a locked vault",
    async run(h) {
      for (const [vault, command] of [[{}, "vault_set_password_cmd"], [{ hasPassword: true, password: "pw12" }, "vault_unlock_cmd"]]) {
        const page = await openWindow(h, "settings", { vault });
        await page.fill('.vault-row input[placeholder$="主密码"] >> nth=-1', "pw12");
        await page.keyboard.press("Enter");
        await page.waitForSelector(".toast.ok");
        assert.equal((await calls(page, command)).length, 1, command);
      }
    },
  },
];
