import { errorText, post } from "./native";
import type {
  AppConfig, AppInfo, GeneralConfig, Group, MetaPatch, Note, SyncConfig,
  SyncStatus, TemplatesConfig, TemplatesStatus, VaultStatus,
} from "../types";

/** The name of every command the core answers or will answer, from the list both sides share. */
export type CommandName = keyof (typeof import("../../../contract/bridge.json"))["commands"];

/** Calls one core command; resolves with its parsed JSON result, rejects with the error text. */
export async function invoke<T>(command: CommandName, args: Record<string, unknown> = {}): Promise<T> {
  let reply: unknown;
  try {
    reply = await post("quillpad", { command, args });
  } catch (err) {
    throw errorText(err);
  }
  return (typeof reply === "string" ? JSON.parse(reply) : reply ?? null) as T;
}

export const api = {
  createNote: (opts: object = {}) => invoke<Note>("create_note_cmd", { opts }),
  getNote: (id: string) => invoke<Note>("get_note_cmd", { id }),
  listNotes: () => invoke<Note[]>("list_notes_cmd"),
  noteReady: (id: string) => invoke<null>("note_ready_cmd", { id }),
  saveContent: (id: string, content: string) => invoke<Note>("save_note_content_cmd", { id, content }),
  patchMeta: (id: string, patch: MetaPatch) => invoke<Note>("patch_note_meta_cmd", { id, patch }),
  deleteNote: (id: string) => invoke<null>("delete_note_cmd", { id }),
  setReminder: (id: string, remindAt: number | null) => invoke<null>("set_reminder_cmd", { id, remindAt }),
  snoozeReminder: (id: string, minutes: number) => invoke<null>("snooze_reminder_cmd", { id, minutes }),
  dismissReminder: (id: string) => invoke<null>("dismiss_reminder_cmd", { id }),
  expandNote: (id: string) => invoke<null>("expand_note_cmd", { id }),
  recollapseNote: (id: string) => invoke<null>("recollapse_note_cmd", { id }),
  showAllNotes: () => invoke<null>("show_all_notes_cmd"),
  hideAllNotes: () => invoke<null>("hide_all_notes_cmd"),
  openNote: (id: string) => invoke<null>("open_note_cmd", { id }),
  openNotesList: () => invoke<null>("open_notes_list_cmd"),
  searchNotes: (query: string) => invoke<string[]>("search_notes_cmd", { query }),
  listDeletedNotes: () => invoke<Note[]>("list_deleted_notes_cmd"),
  restoreNote: (id: string) => invoke<Note>("restore_note_cmd", { id }),
  listGroups: () => invoke<Group[]>("list_groups_cmd"),
  upsertGroup: (group: Group) => invoke<null>("upsert_group_cmd", { group }),
  deleteGroup: (id: string) => invoke<null>("delete_group_cmd", { id }),
  assignNoteGroup: (id: string, groupId: string | null) => invoke<null>("assign_note_group_cmd", { id, groupId }),
  vaultStatus: () => invoke<VaultStatus>("vault_status_cmd"),
  vaultSetPassword: (oldPassword: string | null, newPassword: string) =>
    invoke<null>("vault_set_password_cmd", { oldPassword, newPassword }),
  vaultUnlock: (password: string) => invoke<null>("vault_unlock_cmd", { password }),
  vaultLock: () => invoke<null>("vault_lock_cmd"),
  vaultEncryptNote: (id: string) => invoke<null>("vault_encrypt_note_cmd", { id }),
  vaultDecryptNote: (id: string) => invoke<null>("vault_decrypt_note_cmd", { id }),
  syncStatus: () => invoke<SyncStatus>("sync_status_cmd"),
  syncNow: () => invoke<[number, number]>("sync_now_cmd"),
  saveSyncConfig: (sync: SyncConfig) => invoke<null>("save_sync_config_cmd", { sync }),
  templatesStatus: () => invoke<TemplatesStatus>("templates_status_cmd"),
  templatesPull: () => invoke<[number, number]>("templates_pull_cmd"),
  saveTemplatesConfig: (templates: TemplatesConfig) => invoke<null>("save_templates_config_cmd", { templates }),
  getConfig: () => invoke<AppConfig>("get_config_cmd"),
  saveGeneralConfig: (general: GeneralConfig) => invoke<null>("save_general_config_cmd", { general }),
  getAutostart: () => invoke<boolean>("get_autostart_cmd"),
  openSettings: () => invoke<null>("open_settings_cmd"),
  quitApp: () => invoke<null>("quit_app_cmd"),
  appInfo: () => invoke<AppInfo>("get_app_info_cmd"),
};
