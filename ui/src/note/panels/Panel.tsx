import type { ComponentChildren } from "preact";
import type { PanelPosition } from "../../placement";

interface PanelProps {
  width: number;
  position: PanelPosition;
  /** Panels close when the pointer leaves them, except those holding a typed secret. */
  onLeave?: () => void;
  children: ComponentChildren;
}

export function Panel({ width, position, onLeave, children }: PanelProps) {
  return (
    <div
      class="panel"
      style={{ width: `${width}px`, left: `${position.left}px`, top: `${position.top}px` }}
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
  children: ComponentChildren;
}

export function MenuItem({ onClick, danger, dim, children }: MenuItemProps) {
  return (
    <button type="button" class={`menu-item${danger ? " danger" : ""}${dim ? " dim" : ""}`} onClick={onClick}>
      {children}
    </button>
  );
}
