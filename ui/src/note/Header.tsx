import { DRAG_REGION } from "../bridge/window";
import { formatDate } from "../format";
import type { Group, Note } from "../types";
import type { NoteActions } from "./model";
import type { PanelKind } from "./panelState";

interface HeaderProps {
  note: Note;
  groups: Group[];
  actions: NoteActions;
  togglePanel(kind: PanelKind, button: Element): void;
}

interface HeaderButton {
  glyph: string;
  title: string;
  className?: string;
  active?: (note: Note) => boolean;
  run: (props: HeaderProps, button: Element) => void;
}

const drag = { [DRAG_REGION]: "" };

const BUTTONS: HeaderButton[] = [
  { glyph: "☑", title: "待办清单", active: (n) => n.todo, run: ({ actions }) => actions.toggleTodo() },
  { glyph: "A-", title: "字号 -", run: ({ actions }) => actions.changeFontSize(-1) },
  { glyph: "A+", title: "字号 +", run: ({ actions }) => actions.changeFontSize(1) },
  { glyph: "🔔", title: "提醒", active: (n) => n.remindAt != null, run: (p, b) => p.togglePanel("reminder", b) },
  { glyph: "🎨", title: "颜色/透明度", run: (p, b) => p.togglePanel("colour", b) },
  {
    glyph: "📌", title: "置顶", active: (n) => n.pinned,
    run: ({ note, actions }) => void actions.patch({ pinned: !note.pinned }),
  },
  { glyph: "⋯", title: "更多", run: (p, b) => p.togglePanel("more", b) },
  {
    glyph: "✕", title: "隐藏（可从托盘显示全部找回）", className: "close",
    run: ({ actions }) => void actions.hide(),
  },
];

function conflictDevice(source: string | null): string | null {
  if (!source?.startsWith("conflict:")) return null;
  return source.split(":")[1] ?? "";
}

export function Header(props: HeaderProps) {
  const { note, groups } = props;
  const group = note.groupId == null ? undefined : groups.find((g) => g.id === note.groupId);
  const device = conflictDevice(note.source);
  return (
    <header class="note-header" {...drag}>
      <div class="note-header-info" {...drag}>
        {group && <span class="group-chip">📁 {group.name}</span>}
        <span class="note-title" {...drag}>{formatDate(note.createdAt)}</span>
        {device != null && <span class="conflict-badge">冲突副本·来自 {device}</span>}
      </div>
      {BUTTONS.map((button) => {
        const active = button.active?.(note) ?? false;
        return (
          <button
            key={button.glyph}
            type="button"
            class={`hbtn${active ? " active" : ""}${button.className ? ` ${button.className}` : ""}`}
            title={button.title}
            onClick={(event) => button.run(props, event.currentTarget)}
          >
            {button.glyph}
            {button.glyph === "🔔" && active && <span class="bell-dot">●</span>}
          </button>
        );
      })}
    </header>
  );
}
