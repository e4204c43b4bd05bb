import { describe, expect, it, vi } from "vitest";
import { wholeNumberIn } from "../../src/views/settings/fields";
import { createSettingsStore, syncDirError, syncStatusLine, type SettingsCommands } from "../../src/views/settings/store";
import type { AppConfig } from "../../src/types";

const CONFIG: AppConfig = {
  general: {
    autoStart: false, hotkey: "Alt+N", defaultColor: "blue", defaultFontSize: 14,
    defaultOpacity: 0.98, newNoteOnTop: false, deviceName: "",
  },
  sync: { enabled: true, dir: "/srv/notes", intervalSec: 2 },
  templates: { dir: "" },
};

function fakeCommands(): SettingsCommands {
  return {
    appInfo: vi.fn(async () => ({ version: "1.0.0", portable: false, configDir: "/cfg" })),
    getConfig: vi.fn(async () => structuredClone(CONFIG)),
    saveGeneralConfig: vi.fn(async () => null),
    vaultStatus: vi.fn(async () => ({ hasPassword: false, unlocked: false, encryptedCount: 0 })),
    vaultSetPassword: vi.fn(async () => null),
    vaultUnlock: vi.fn(async () => null),
    vaultLock: vi.fn(async () => null),
    syncStatus: vi.fn(async () => ({ enabled: true, dir: "/srv/notes", deviceId: "d1", deviceName: "PC", lastResult: null, lastError: null, lastSyncAt: null })),
    syncNow: vi.fn(async (): Promise<[number, number]> => [1, 0]),
    saveSyncConfig: vi.fn(async () => null),
    templatesStatus: vi.fn(async () => ({ dir: "", pushedCount: 0 })),
    templatesPull: vi.fn(async (): Promise<[number, number]> => [0, 0]),
    saveTemplatesConfig: vi.fn(async () => null),
    listGroups: vi.fn(async () => []),
    upsertGroup: vi.fn(async () => null),
    deleteGroup: vi.fn(async () => null),
  };
}

async function startedStore(api = fakeCommands()) {
  const toast = vi.fn();
  const store = createSettingsStore({ api, toast, chime: () => undefined, showWindow: async () => undefined });
  await store.start();
  return { store, api, toast };
}

describe("whole numbers in a range", () => {
  it.each([
    ["14", 14], [" 11 ", 11], ["32", 32], ["012", 12],
    ["10", null], ["33", null], ["12.5", null], ["1e1", null], ["-5", null], ["+5", null], ["", null], ["abc", null],
  ])("%j in 11..32 gives %j", (text, expected) => {
    expect(wholeNumberIn(text, { min: 11, max: 32 })).toBe(expected);
  });
});

describe("settings store", () => {
  it("fills the number fields from the configuration it reads", async () => {
    const { store } = await startedStore();
    expect(store.get().drafts).toMatchObject({ defaultFontSize: "14", intervalSec: "2" });
  });

  it.each([
    { save: "saveGeneral", field: "defaultFontSize", text: "40", command: "saveGeneralConfig", error: "新便签默认字号须为 11 到 32 之间的整数" },
    { save: "saveSync", field: "intervalSec", text: "1.5", command: "saveSyncConfig", error: "拉取轮询间隔须为 1 到 60 之间的整数" },
  ] as const)("$save refuses $text in Chinese and sends nothing", async ({ save, field, text, command, error }) => {
    const { store, api, toast } = await startedStore();
    store.editDraft(field, text);
    await store[save]();
    expect(toast).toHaveBeenCalledWith(error);
    expect(api[command]).not.toHaveBeenCalled();
  });

  it("saves the whole section with the typed number", async () => {
    const { store, api } = await startedStore();
    store.editConfig("general", { hotkey: "" });
    store.editDraft("defaultFontSize", "20");
    await store.saveGeneral();
    expect(api.saveGeneralConfig).toHaveBeenCalledWith({ ...CONFIG.general, hotkey: "", defaultFontSize: 20 });
  });

  it.each([
    { run: "syncNow", flag: "syncing", command: "syncNow" },
    { run: "pullTemplates", flag: "pulling", command: "templatesPull" },
  ] as const)("$run stays flagged while it runs, starts once, and clears the flag after a failure", async ({ run, flag, command }) => {
    const api = fakeCommands();
    let fail: (reason: string) => void = () => undefined;
    vi.mocked(api[command]).mockImplementation(() => new Promise((_, reject) => (fail = reject)));
    const { store, toast } = await startedStore(api);
    const first = store[run]();
    expect(store.get()[flag]).toBe(true);
    await store[run]();
    expect(api[command]).toHaveBeenCalledTimes(1);
    fail("同步错误: 目录不可用");
    await first;
    expect(store.get()[flag]).toBe(false);
    expect(toast).toHaveBeenCalledWith("同步错误: 目录不可用");
  });
});

describe("sync folder and status line", () => {
  it.each([
    ["/srv/notes", null], ["\\\\server\\share\\quillpad", null], ["D:\\同步", null], ["d:/notes", null],
    ["", "请填写同步域目录"], ["   ", "请填写同步域目录"],
    ["notes", "同步域目录须为完整路径，例如 \\\\服务器\\共享\\quillpad 或 /home/用户/同步"],
    ["\\\\server", "同步域目录须为完整路径，例如 \\\\服务器\\共享\\quillpad 或 /home/用户/同步"],
  ])("%j gives %j", (dir, expected) => {
    expect(syncDirError(dir)).toBe(expected);
  });

  it("shows the last error until a cycle goes through, then when it ended", () => {
    const base = { enabled: true, dir: "/x", deviceId: "d", deviceName: "PC", lastResult: null };
    expect(syncStatusLine(null)).toBeNull();
    expect(syncStatusLine({ ...base, lastError: null, lastSyncAt: null })).toBeNull();
    expect(syncStatusLine({ ...base, lastError: "同步错误: 同步目录不可写: /x", lastSyncAt: 5 }))
      .toEqual({ text: "上次同步失败：同步错误: 同步目录不可写: /x", failed: true });
    const at = new Date(2026, 0, 2, 9, 5, 7).getTime();
    expect(syncStatusLine({ ...base, lastError: null, lastSyncAt: at })).toEqual({ text: "上次同步成功：09:05:07", failed: false });
  });

  it("reads the status again after a failed manual sync, so the line shows the failure", async () => {
    const api = fakeCommands();
    vi.mocked(api.syncNow).mockRejectedValue("同步错误: 同步目录不存在或不是文件夹: /x");
    const { store, toast } = await startedStore(api);
    vi.mocked(api.syncStatus).mockResolvedValue({
      enabled: true, dir: "/x", deviceId: "d1", deviceName: "PC", lastResult: null,
      lastError: "同步错误: 同步目录不存在或不是文件夹: /x", lastSyncAt: 9,
    });
    await store.syncNow();
    expect(toast).toHaveBeenCalledWith("同步错误: 同步目录不存在或不是文件夹: /x");
    expect(store.get().sync?.lastError).toBe("同步错误: 同步目录不存在或不是文件夹: /x");
  });
});
