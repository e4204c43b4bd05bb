import type { ComponentChildren } from "preact";
import { PANEL_MARGIN, type PanelPosition } from "../../placement";

interface PanelProps {
  width: number;
  position: PanelPosition;
  /** Panels close when the pointer leaves them, except those holding a typed secret. */
  onLeave?: () => void;
  children: ComponentChildren;
}

/** A panel taller than the room under its button scrolls inside the window. */
export function Panel({ width, position, onLeave, children }: PanelProps) {
  const { left, top } = position;
  return (
    <div
      class="panel"
      style={{ width: `${width}px`, left: `${left}px`, top: `${top}px`, maxHeight: `calc(100vh - ${top + PANEL_MARGIN}px)` }}
      onMouseLeave={onLeave}
    >
      {children}
    </div>
  );
}

export const PanelTitle = ({ children }: { children: ComponentChildren }) => <div class="panel-title">{children}</div>;

export const Separator = () => <div class="panel-sep" />;

interface MenuItemProps {
  onClick(): void;
  danger?: boolean;
  dim?: boolean;
  title?: string;
  children: ComponentChildren;
}

export function MenuItem({ onClick, danger, dim, title, children }: MenuItemProps) {
  return (
    <button type="button" class={`menu-item${danger ? " danger" : ""}${dim ? " dim" : ""}`} title={title} onClick={onClick}>
      {children}
    </button>
  );
}
