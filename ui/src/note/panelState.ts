import { useMemo, useState } from "preact/hooks";
import { placePanel, type PanelPosition } from "../placement";

export type PanelKind = "reminder" | "colour" | "more" | "groups" | "password";

export interface OpenPanel {
  kind: PanelKind;
  position: PanelPosition;
}

export interface PanelControls {
  /** A header button opens its panel, or closes it when that panel is already open. */
  toggle(kind: PanelKind, button: Element): void;
  /** Replaces the open panel by another at the same place. */
  switchTo(kind: PanelKind): void;
  close(): void;
}

export function usePanels(): [OpenPanel | null, PanelControls] {
  const [open, setOpen] = useState<OpenPanel | null>(null);
  const controls = useMemo<PanelControls>(() => ({
    toggle(kind, button) {
      const position = placePanel(button.getBoundingClientRect(), window.innerWidth);
      setOpen((current) => (current?.kind === kind ? null : { kind, position }));
    },
    switchTo(kind) {
      setOpen((current) => current && { kind, position: current.position });
    },
    close() {
      setOpen(null);
    },
  }), []);
  return [open, controls];
}
