export interface Note {
  id: string;
  content: string;
  color: string;
  fontSize: number;
  opacity: number;
  pinned: boolean;
  x: number | null;
  y: number | null;
  width: number | null;
  height: number | null;
  ox: number | null;
  oy: number | null;
  ow: number | null;
  oh: number | null;
  collapsed: boolean;
  edge: string | null;
  todo: boolean;
  remindAt: number | null;
  remindFired: boolean;
  groupId: string | null;
  encrypted: boolean;
  readonly: boolean;
  source: string | null;
  deleted: boolean;
  device: string;
  contentHash: string;
  createdAt: number;
  updatedAt: number;
  locked: boolean;
}

export interface Group {
  id: string;
  name: string;
  color: string | null;
  sort: number;
}

export interface MetaPatch {
  color?: string;
  fontSize?: number;
  opacity?: number;
  pinned?: boolean;
  todo?: boolean;
  groupId?: string;
}

export interface VaultStatus {
  hasPassword: boolean;
  unlocked: boolean;
  encryptedCount: number;
}

export interface SyncStatus {
  enabled: boolean;
  dir: string;
  deviceId: string;
  deviceName: string;
  lastResult: null;
  /** How the last cycle failed; null once one went through. */
  lastError: string | null;
  /** When the last cycle ended (Unix ms); null before the first. */
  lastSyncAt: number | null;
}

export interface TemplatesStatus {
  dir: string;
  pushedCount: number;
}

export interface AppInfo {
  version: string;
  portable: boolean;
  configDir: string;
}

export interface GeneralConfig {
  autoStart: boolean;
  hotkey: string;
  defaultColor: string;
  defaultFontSize: number;
  newNoteOnTop: boolean;
  deviceName: string;
  [other: string]: unknown;
}

export interface SyncConfig {
  enabled: boolean;
  dir: string;
  intervalSec: number;
  [other: string]: unknown;
}

export interface TemplatesConfig {
  dir: string;
  [other: string]: unknown;
}

export interface AppConfig {
  general: GeneralConfig;
  sync: SyncConfig;
  templates: TemplatesConfig;
  [other: string]: unknown;
}
