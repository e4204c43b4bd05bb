import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { DRAG_REGION } from "../bridge/window";
import { formatDate } from "../format";
import type { Group, Note } from "../types";
import type { NoteActions } from "./model";
import { PANEL_TOGGLE, type PanelKind } from "./panelState";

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
  opensPanel?: boolean;
  /** Changes the note's text or look, which a read-only note refuses: not shown on one. */
  restyles?: boolean;
  run: (props: HeaderProps, button: Element) => void;
}

const drag = { [DRAG_REGION]: "" };

const BUTTONS: HeaderButton[] = [
  { glyph: "☑", restyles: true, title: "待办清单", active: (n) => n.todo, run: ({ actions }) => actions.toggleTodo() },
  { glyph: "A-", restyles: true, title: "字号 -", run: ({ actions }) => actions.changeFontSize(-1) },
  { glyph: "A+", restyles: true, title: "字号 +", run: ({ actions }) => actions.changeFontSize(1) },
  { glyph: "🔔", opensPanel: true, title: "提醒", active: (n) => n.remindAt != null, run: (p, b) => p.togglePanel("reminder", b) },
  { glyph: "🎨", opensPanel: true, restyles: true, title: "颜色/透明度", run: (p, b) => p.togglePanel("colour", b) },
  {
    glyph: "📌", restyles: true, title: "置顶", active: (n) => n.pinned,
    run: ({ note, actions }) => void actions.patch({ pinned: !note.pinned }),
  },
  { glyph: "⋯", opensPanel: true, title: "更多", run: (p, b) => p.togglePanel("more", b) },
  {
    glyph: "✕", title: "隐藏（可从托盘显示全部找回）", className: "close",
    run: ({ actions }) => void actions.hide(),
  },
];

function conflictDevice(source: string | null): string | null {
  if (!source?.startsWith("conflict:")) return null;
  return source.split(":")[1] ?? "";
}

/** Right margin of the chip and of the date. */
const INFO_GAP_PX = 6;

/**
 * Whether the group chip and the date together are wider than their area, so
 * that the date must give the chip its place. The date keeps being laid out
 * (out of the flow) while it gives way, so its width stays known.
 */
function useCrowded(hasChip: boolean, ...contents: unknown[]) {
  const info = useRef<HTMLDivElement>(null);
  const [crowded, setCrowded] = useState(false);
  useLayoutEffect(() => {
    const area = info.current;
    if (!area || !hasChip) return setCrowded(false);
    const measure = () => {
      const chip = area.querySelector<HTMLElement>(".group-chip");
      const date = area.querySelector<HTMLElement>(".note-title");
      const badge = area.querySelector<HTMLElement>(".conflict-badge");
      const needed = (chip?.scrollWidth ?? 0) + (date?.scrollWidth ?? 0) + 2 * INFO_GAP_PX + (badge?.scrollWidth ?? 0);
      setCrowded(needed > area.clientWidth);
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(area);
    return () => observer.disconnect();
  }, [hasChip, ...contents]);
  return [info, crowded] as const;
}

export function Header(props: HeaderProps) {
  const { note, groups } = props;
  const group = note.groupId == null ? undefined : groups.find((g) => g.id === note.groupId);
  const device = conflictDevice(note.source);
  const date = formatDate(note.createdAt);
  const [info, crowded] = useCrowded(group !== undefined, group?.name, date, device);
  const chipText = `📁 ${group?.name ?? ""}`;
  return (
    <header class="note-header" {...drag}>
      <div class={`note-header-info${crowded ? " crowded" : ""}`} ref={info} {...drag}>
        {group && <span class="group-chip" title={crowded ? `${chipText} · ${date}` : chipText}>{chipText}</span>}
        <span class="note-title" title={date} {...drag}>{date}</span>
        {device != null && <span class="conflict-badge">冲突副本·来自 {device}</span>}
      </div>
      {BUTTONS.filter((button) => !(note.readonly && button.restyles)).map((button) => {
        const active = button.active?.(note) ?? false;
        return (
          <button
            key={button.glyph}
            type="button"
            class={`hbtn${active ? " active" : ""}${button.className ? ` ${button.className}` : ""}`}
            title={button.title}
            {...(button.opensPanel ? { [PANEL_TOGGLE]: "" } : {})}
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
