import { useEffect, useMemo, useState } from "preact/hooks";
import { api } from "../../bridge/commands";
import { listen } from "../../bridge/events";
import { win } from "../../bridge/window";
import { playConfirmationChime } from "../../chime";
import type { ShowToast } from "../../toast";
import { createSettingsStore, type SettingsState, type SettingsStore } from "./store";

/** What every settings section is drawn from. */
export interface SettingsProps {
  state: SettingsState;
  store: SettingsStore;
}

async function showWindow() {
  await win.show();
  await win.setFocus();
}

/** One store for the life of the window, read everything once, redrawn on each change. */
export function useSettings(toast: ShowToast): SettingsProps {
  const store = useMemo(
    () => createSettingsStore({ api, toast, chime: playConfirmationChime, showWindow }),
    [toast],
  );
  const [state, setState] = useState(store.get);
  useEffect(() => {
    const unsubscribe = store.subscribe(() => setState(store.get()));
    void store.start();
    // Unlocked or locked from a note: the vault block must not keep its old state.
    const stopVault = listen("vault://changed", () => void store.refreshVault());
    return () => {
      stopVault();
      unsubscribe();
    };
  }, [store]);
  return { state, store };
}
