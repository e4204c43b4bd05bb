import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { panelWidth, placePanel, type PanelPosition } from "../placement";

export type PanelKind = "reminder" | "colour" | "more" | "groups" | "password";

/** Marks a control that opens or switches panels itself, so a press on it is no click-away. */
export const PANEL_TOGGLE = "data-panel-toggle";

/**
 * Esc, or a press anywhere in the note outside the panel, closes the open
 * panel. Listening from the start, not from the opening, catches a key
 * pressed before the page got round to its effects.
 */
function useDismissal(isOpen: boolean, close: () => void): void {
  const open = useRef(isOpen);
  open.current = isOpen;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (open.current && event.key === "Escape" && !event.isComposing) close();
    };
    const onPress = (event: PointerEvent) => {
      const target = event.target as Element | null;
      if (open.current && !target?.closest(`.panel, [${PANEL_TOGGLE}]`)) close();
    };
    document.addEventListener("keydown", onKey, true);
    document.addEventListener("pointerdown", onPress, true);
    return () => {
      document.removeEventListener("keydown", onKey, true);
      document.removeEventListener("pointerdown", onPress, true);
    };
  }, [close]);
}

/** Each panel's own width; a narrower note narrows it. */
export const PANEL_WIDTHS: Record<PanelKind, number> = { colour: 236, reminder: 250, more: 200, groups: 200, password: 250 };

export interface OpenPanel {
  kind: PanelKind;
  position: PanelPosition;
  width: number;
}

export interface PanelControls {
  /** A header button opens its panel, or closes it when that panel is already open. */
  toggle(kind: PanelKind, button: Element): void;
  /** Replaces the open panel by another at the same place. */
  switchTo(kind: PanelKind): void;
  close(): void;
}

function openAt(kind: PanelKind, button: { left: number; bottom: number }): OpenPanel {
  const width = panelWidth(PANEL_WIDTHS[kind], window.innerWidth);
  return { kind, width, position: placePanel(button, window.innerWidth, width) };
}

export function usePanels(): [OpenPanel | null, PanelControls] {
  const [open, setOpen] = useState<OpenPanel | null>(null);
  const controls = useMemo<PanelControls>(() => ({
    toggle(kind, button) {
      const rect = button.getBoundingClientRect();
      setOpen((current) => (current?.kind === kind ? null : openAt(kind, rect)));
    },
    switchTo(kind) {
      setOpen((current) => current && { kind, position: current.position, width: panelWidth(PANEL_WIDTHS[kind], window.innerWidth) });
    },
    close() {
      setOpen(null);
    },
  }), []);
  useDismissal(open !== null, controls.close);
  return [open, controls];
}
