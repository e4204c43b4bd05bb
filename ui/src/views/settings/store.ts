// The settings window's state and actions, kept apart from the tab components
// so that switching tabs loses nothing and tests can drive it without a page.
import type { api } from "../../bridge/commands";
import { errorText } from "../../bridge/native";
import type { ShowToast } from "../../toast";
import type { AppConfig, AppInfo, Group, SyncStatus, TemplatesStatus, VaultStatus } from "../../types";
import { wholeNumberIn, type WholeRange } from "./fields";

type Section = "general" | "sync" | "templates";

/** The numbers typed as text until saved, with the range the core accepts. */
export const NUMBER_FIELDS = {
  defaultFontSize: { label: "新便签默认字号", min: 11, max: 32 },
  intervalSec: { label: "拉取轮询间隔", min: 1, max: 60 },
} as const satisfies Record<string, WholeRange & { label: string }>;
type NumberField = keyof typeof NUMBER_FIELDS;

/** What the user typed and has not saved; kept until the window closes. */
export interface Drafts extends Record<NumberField, string> {
  oldPassword: string;
  newPassword: string;
  groupName: string;
}

export interface SettingsState {
  config: AppConfig | null;
  vault: VaultStatus | null;
  sync: SyncStatus | null;
  templates: TemplatesStatus | null;
  groups: Group[];
  info: AppInfo | null;
  drafts: Drafts;
  syncing: boolean;
  pulling: boolean;
}

export type SettingsCommands = Pick<typeof api,
  | "appInfo" | "getConfig" | "saveGeneralConfig" | "vaultStatus" | "vaultSetPassword" | "vaultUnlock" | "vaultLock"
  | "syncStatus" | "syncNow" | "saveSyncConfig" | "templatesStatus" | "templatesPull" | "saveTemplatesConfig"
  | "listGroups" | "upsertGroup" | "deleteGroup">;

export interface SettingsDeps {
  api: SettingsCommands;
  toast: ShowToast;
  chime(): void;
  /** Shows the window and gives it the focus. */
  showWindow(): Promise<unknown>;
}

export interface SettingsStore {
  get(): SettingsState;
  subscribe(listener: () => void): () => void;
  start(): Promise<void>;
  /** Reads the vault's state again (after "vault://changed"). */
  refreshVault(): Promise<void>;
  editConfig<S extends Section>(section: S, change: Partial<AppConfig[S]>): void;
  editDraft(name: keyof Drafts, text: string): void;
  saveGeneral(): Promise<void>;
  setPassword(): Promise<void>;
  unlock(): Promise<unknown>;
  lock(): Promise<unknown>;
  saveSync(): Promise<void>;
  syncNow(): Promise<void>;
  /** Re-reads the sync status, for the status line; failures are left for the next read. */
  refreshSync(): Promise<void>;
  saveTemplates(): Promise<void>;
  pullTemplates(): Promise<void>;
  addGroup(): Promise<void>;
  /** `answer` is the name typed into the rename dialog, null when it was cancelled. */
  renameGroup(group: Group, answer: string | null): Promise<void>;
  deleteGroup(group: Group): Promise<unknown>;
  toast: ShowToast;
}

const INITIAL: SettingsState = {
  config: null, vault: null, sync: null, templates: null, groups: [], info: null,
  drafts: { oldPassword: "", newPassword: "", groupName: "", defaultFontSize: "", intervalSec: "" },
  syncing: false, pulling: false,
};

export function syncDoneText([applied, conflicts]: [number, number]): string {
  const base = `同步完成：应用 ${applied} 条`;
  return conflicts !== 0 ? `${base}，产生冲突副本 ${conflicts} 条` : base;
}

/** What is wrong with a typed sync folder, or null: it must be a whole path (a UNC path, a drive, or from "/"). */
export function syncDirError(dir: string): string | null {
  const trimmed = dir.trim();
  if (trimmed === "") return "请填写同步域目录";
  if (/^(\\\\[^\\]+\\[^\\]+|[A-Za-z]:[\\/]|\/)/.test(trimmed)) return null;
  return "同步域目录须为完整路径，例如 \\\\服务器\\共享\\quillpad 或 /home/用户/同步";
}

/** The status line: the last error until a cycle goes through, else when the last one ended. */
export function syncStatusLine(status: SyncStatus | null): { text: string; failed: boolean } | null {
  if (status?.lastError) return { text: `上次同步失败：${status.lastError}`, failed: true };
  if (!status?.lastSyncAt) return null;
  const at = new Date(status.lastSyncAt);
  const two = (n: number) => String(n).padStart(2, "0");
  return { text: `上次同步成功：${two(at.getHours())}:${two(at.getMinutes())}:${two(at.getSeconds())}`, failed: false };
}

/** The longest group name the core keeps, in characters. */
export const MAX_GROUP_NAME = 40;
export const GROUP_NAME_TOO_LONG = `分组名不能超过 ${MAX_GROUP_NAME} 个字符`;

function numberFieldError(name: NumberField): string {
  const { label, min, max } = NUMBER_FIELDS[name];
  return `${label}须为 ${min} 到 ${max} 之间的整数`;
}

export function createSettingsStore({ api, toast, chime, showWindow }: SettingsDeps): SettingsStore {
  let state = INITIAL;
  const listeners = new Set<() => void>();
  const put = (change: Partial<SettingsState>) => {
    state = { ...state, ...change };
    listeners.forEach((listener) => listener());
  };
  const putDrafts = (change: Partial<Drafts>) => put({ drafts: { ...state.drafts, ...change } });
  const editConfig = <S extends Section>(section: S, change: Partial<AppConfig[S]>) => {
    if (!state.config) return;
    put({ config: { ...state.config, [section]: { ...state.config[section], ...change } } });
  };
  const takeConfig = (config: AppConfig) => put({
    config,
    drafts: {
      ...state.drafts,
      defaultFontSize: String(config.general.defaultFontSize),
      intervalSec: String(config.sync.intervalSec),
    },
  });

  const refreshVault = async () => put({ vault: await api.vaultStatus() });
  const refreshSync = async () => put({ sync: await api.syncStatus() });
  const refreshTemplates = async () => put({ templates: await api.templatesStatus() });
  const refreshGroups = async () => put({ groups: await api.listGroups() });
  /** The name within the limit, or null after saying it is too long. */
  const groupNameFits = (name: string) => {
    if ([...name].length <= MAX_GROUP_NAME) return true;
    toast(GROUP_NAME_TOO_LONG);
    return false;
  };
  const reloadAll = async () => {
    takeConfig(await api.getConfig());
    await refreshVault();
    await refreshSync();
    await refreshTemplates();
    await refreshGroups();
  };

  /** Runs an action; reports its failure as an error toast, its success as an ok toast when given. */
  const attempt = async (action: () => Promise<unknown>, okText?: string) => {
    try {
      await action();
    } catch (err) {
      toast(errorText(err));
      return false;
    }
    if (okText) toast(okText, "ok");
    return true;
  };
  // A sync or a pull runs once at a time; its flag outlives the tab that started it.
  const exclusively = async (flag: "syncing" | "pulling", action: () => Promise<unknown>) => {
    if (state[flag]) return;
    put({ [flag]: true });
    await attempt(action);
    put({ [flag]: false });
  };
  /** The typed number when it is a whole number in range; otherwise says so and answers null. */
  const typedNumber = (name: NumberField): number | null => {
    const value = wholeNumberIn(state.drafts[name], NUMBER_FIELDS[name]);
    if (value === null) toast(numberFieldError(name));
    return value;
  };
  const sectionWithNumber = <S extends "general" | "sync">(section: S, name: NumberField): AppConfig[S] | null => {
    const value = typedNumber(name);
    if (!state.config || value === null) return null;
    return { ...state.config[section], [name]: value };
  };

  return {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async start() {
      await attempt(async () => {
        put({ info: await api.appInfo() });
        await reloadAll();
      });
      // The window is created hidden: it comes up even when reading failed, to show why.
      await attempt(showWindow);
    },
    async refreshVault() {
      await refreshVault().catch(() => undefined);
    },
    editConfig,
    editDraft: (name, text) => putDrafts({ [name]: text }),
    async saveGeneral() {
      const general = sectionWithNumber("general", "defaultFontSize");
      if (!general) return;
      await attempt(async () => {
        await api.saveGeneralConfig(general);
        editConfig("general", general);
      }, "已保存");
    },
    async setPassword() {
      const hasPassword = state.vault?.hasPassword ?? false;
      const { oldPassword, newPassword } = state.drafts;
      const ok = await attempt(async () => {
        await api.vaultSetPassword(hasPassword && oldPassword !== "" ? oldPassword : null, newPassword);
        await refreshVault();
      });
      if (!ok) return;
      putDrafts({ oldPassword: "", newPassword: "" });
      chime();
      toast("主密码已设置，加密功能已解锁", "ok");
    },
    unlock: () => attempt(async () => {
      await api.vaultUnlock(state.drafts.newPassword);
      await refreshVault();
      putDrafts({ newPassword: "" });
    }, "主密码已解锁"),
    lock: () => attempt(async () => {
      await api.vaultLock();
      await refreshVault();
    }, "已锁定"),
    async saveSync() {
      const sync = sectionWithNumber("sync", "intervalSec");
      if (!sync) return;
      await attempt(async () => {
        await api.saveSyncConfig(sync);
        editConfig("sync", sync);
        await refreshSync();
      }, "同步配置已保存");
    },
    syncNow: () => exclusively("syncing", async () => {
      try {
        toast(syncDoneText(await api.syncNow()), "ok");
        await reloadAll();
      } finally {
        // The status line shows a failure as well.
        await refreshSync().catch(() => undefined);
      }
    }),
    refreshSync: () => refreshSync().catch(() => undefined),
    async saveTemplates() {
      const templates = state.config?.templates;
      if (!templates) return;
      await attempt(async () => {
        await api.saveTemplatesConfig(templates);
        await refreshTemplates();
      }, "模板目录已保存");
    },
    pullTemplates: () => exclusively("pulling", async () => {
      const [created, updated] = await api.templatesPull();
      toast(`模板下发完成：新建 ${created} 张，更新 ${updated} 张`, "ok");
      await reloadAll();
    }),
    async addGroup() {
      const name = state.drafts.groupName.trim();
      if (!name || !groupNameFits(name)) return;
      await attempt(async () => {
        await api.upsertGroup({ id: "", name, color: null, sort: state.groups.length });
        putDrafts({ groupName: "" });
        await refreshGroups();
      }, "分组已添加");
    },
    async renameGroup(group, answer) {
      const name = answer?.trim();
      if (!name || name === group.name || !groupNameFits(name)) return;
      await attempt(async () => {
        await api.upsertGroup({ ...group, name });
        await refreshGroups();
      });
    },
    deleteGroup: (group) => attempt(async () => {
      await api.deleteGroup(group.id);
      await refreshGroups();
    }, "分组已删除（便签保留为无分组）"),
    toast,
  };
}
