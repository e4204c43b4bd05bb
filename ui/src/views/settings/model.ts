import { useEffect, useMemo, useState } from "preact/hooks";
import { api } from "../../bridge/commands";
import { errorText } from "../../bridge/native";
import { win } from "../../bridge/window";
import type { ShowToast } from "../../toast";
import type { AppConfig, AppInfo, Group, SyncStatus, TemplatesStatus, VaultStatus } from "../../types";

export interface SettingsData {
  config: AppConfig | null;
  vault: VaultStatus | null;
  sync: SyncStatus | null;
  templates: TemplatesStatus | null;
  groups: Group[];
  info: AppInfo | null;
}

type Section = "general" | "sync" | "templates";

export interface SettingsModel {
  data: SettingsData;
  /** Edits one member of a configuration section in place, kept until saved or the window closes. */
  edit<S extends Section>(section: S, change: Partial<AppConfig[S]>): void;
  reloadAll(): Promise<void>;
  refreshVault(): Promise<void>;
  refreshSync(): Promise<void>;
  refreshTemplates(): Promise<void>;
  refreshGroups(): Promise<void>;
  /** Runs an action; reports its failure as an error toast, its success as an ok toast when given. */
  attempt(action: () => Promise<unknown>, okText?: string): Promise<boolean>;
  toast: ShowToast;
}

const EMPTY: SettingsData = { config: null, vault: null, sync: null, templates: null, groups: [], info: null };

export function useSettings(toast: ShowToast): SettingsModel {
  const [data, setData] = useState<SettingsData>(EMPTY);

  const model = useMemo(() => {
    const put = (change: Partial<SettingsData>) => setData((current) => ({ ...current, ...change }));
    const refreshVault = async () => put({ vault: await api.vaultStatus() });
    const refreshSync = async () => put({ sync: await api.syncStatus() });
    const refreshTemplates = async () => put({ templates: await api.templatesStatus() });
    const refreshGroups = async () => put({ groups: await api.listGroups() });
    const reloadAll = async () => {
      put({ config: await api.getConfig() });
      await refreshVault();
      await refreshSync();
      await refreshTemplates();
      await refreshGroups();
    };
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
    return {
      edit<S extends Section>(section: S, change: Partial<AppConfig[S]>) {
        setData((current) => {
          if (!current.config) return current;
          const config = { ...current.config, [section]: { ...current.config[section], ...change } };
          return { ...current, config };
        });
      },
      reloadAll, refreshVault, refreshSync, refreshTemplates, refreshGroups, attempt, toast,
      async start() {
        await attempt(async () => {
          put({ info: await api.appInfo() });
          await reloadAll();
          await win.show();
          await win.setFocus();
        });
      },
    };
  }, [toast]);

  useEffect(() => {
    void model.start();
  }, [model]);

  return { ...model, data };
}
