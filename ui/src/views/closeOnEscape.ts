import { useEffect } from "preact/hooks";
import { win } from "../bridge/window";

/**
 * Esc closes the window. Listened to while bubbling, so that a dialog inside
 * the page that handles Esc itself (and stops it) is closed first.
 */
export function useCloseOnEscape(): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.isComposing || event.defaultPrevented) return;
      win.close().catch(() => undefined);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);
}
