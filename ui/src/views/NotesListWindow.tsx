import { useEffect, useMemo, useState } from "preact/hooks";
import { api } from "../bridge/commands";
import { listen } from "../bridge/events";
import { win } from "../bridge/window";
import { formatDate } from "../format";
import { findScheme } from "../palette";
import { useRowWindow } from "../rowWindow";
import { Toast, useToast } from "../toast";
import { useCloseOnEscape } from "./closeOnEscape";
import type { Group, Note } from "../types";
import { SETTINGS_TOAST_MS } from "./SettingsWindow";
import { findMatch, matchSnippet, rowTitle } from "./list/match";
import { ALL_GROUPS, createListStore, visibleNotes, type ListState, type ListStore, type ListTab } from "./list/store";

/** Rows have one height, so only those on screen need drawing. */
export const ROW_HEIGHT = 56;
const REFRESH_PAUSE_MS = 120;

const TABS: Array<[ListTab, string]> = [["live", "所有便签"], ["deleted", "最近删除"]];

function useListStore(): [ListState, ListStore, ReturnType<typeof useToast>[0]] {
  const [toast, showToast] = useToast(SETTINGS_TOAST_MS);
  const store = useMemo(() => createListStore({ api, toast: showToast }), [showToast]);
  const [state, setState] = useState(store.get);
  useEffect(() => {
    const unsubscribe = store.subscribe(() => setState(store.get()));
    // The window is created hidden and comes up once its first list is drawn.
    void store.refresh().then(async () => {
      await win.show();
      await win.setFocus();
    }).catch(() => undefined);
    // A burst of changes (a sync pass) is read once.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const later = () => {
      clearTimeout(timer);
      timer = setTimeout(() => void store.refresh(), REFRESH_PAUSE_MS);
    };
    const stops = [listen("note://changed", later), listen("vault://changed", later), listen("groups://changed", later)];
    return () => {
      clearTimeout(timer);
      stops.forEach((stop) => stop());
      unsubscribe();
    };
  }, [store]);
  return [state, store, toast];
}

function Highlighted({ text, query }: { text: string; query: string }) {
  const match = findMatch(text, query);
  if (!match) return <>{text}</>;
  const [from, to] = match;
  return <>{text.slice(0, from)}<mark>{text.slice(from, to)}</mark>{text.slice(to)}</>;
}

function Marks({ note }: { note: Note }) {
  const marks: Array<[boolean, string, string]> = [
    [note.pinned, "📌", "置顶"],
    [note.edge !== null, "⇥", "已停靠"],
    [note.remindAt !== null && !note.remindFired, "🔔", "已设提醒"],
    [note.readonly, "🔏", "只读"],
    [note.source?.startsWith("conflict:") ?? false, "⚠", "冲突副本"],
    [note.encrypted, "🔐", "已加密"],
  ];
  return <>{marks.filter(([on]) => on).map(([, glyph, title]) => <span key={title} class="list-mark" title={title}>{glyph}</span>)}</>;
}

interface RowProps {
  note: Note;
  query: string;
  groups: Map<string, Group>;
  top: number;
  onOpen?: () => void;
  onRestore?: () => void;
}

function NoteRow({ note, query, groups, top, onOpen, onRestore }: RowProps) {
  const snippet = matchSnippet(note, query);
  const group = note.groupId ? groups.get(note.groupId) : undefined;
  return (
    <div class={`list-row${onOpen ? " openable" : ""}`} style={{ top: `${top}px`, height: `${ROW_HEIGHT}px` }}
      data-id={note.id} onClick={onOpen}>
      <span class="list-dot" style={{ background: findScheme(note.color).background, borderColor: findScheme(note.color).accent }} />
      <div class="list-body">
        <div class={`list-title${note.locked ? " dim" : ""}`}><Highlighted text={rowTitle(note)} query={query} /></div>
        <div class="list-meta">
          {group && <span class="chip list-group" title={group.name}>{group.name}</span>}
          <Marks note={note} />
          {snippet && <span class="list-snippet"><Highlighted text={snippet} query={query} /></span>}
        </div>
      </div>
      <span class="list-date">{formatDate(note.updatedAt)}</span>
      {onRestore && (
        <button type="button" class="btn small" onClick={(e) => { e.stopPropagation(); onRestore(); }}>恢复</button>
      )}
    </div>
  );
}

function emptyText(state: ListState): string {
  if (!state.loaded) return "";
  if (state.tab === "deleted") return "没有最近删除的便签";
  if (state.hits) return "没有找到匹配的便签";
  return state.group === ALL_GROUPS ? "还没有便签" : "这个分组里还没有便签";
}

/** Draws only the rows inside the scrolled view, plus a few either side. */
function VirtualRows({ notes, row }: { notes: Note[]; row: (note: Note, top: number) => preact.JSX.Element }) {
  const { box, first, last, onScroll } = useRowWindow(notes.length, ROW_HEIGHT);
  return (
    <div class="list-scroll" ref={box} onScroll={onScroll}>
      <div class="list-spacer" style={{ height: `${notes.length * ROW_HEIGHT}px` }}>
        {notes.slice(first, last).map((note, i) => row(note, (first + i) * ROW_HEIGHT))}
      </div>
    </div>
  );
}

export function NotesListWindow() {
  const [state, store, toast] = useListStore();
  useCloseOnEscape();
  const groups = useMemo(() => new Map(state.groups.map((g) => [g.id, g])), [state.groups]);
  const live = state.tab === "live";
  const notes = live ? visibleNotes(state) : state.deleted;
  const query = live ? state.searched : "";
  const empty = emptyText(state);

  return (
    <div class="app-shell list-shell">
      <div class="list-tabs">
        {TABS.map(([key, label]) => (
          <button key={key} type="button" class={`side-tab${key === state.tab ? " active" : ""}`} onClick={() => store.setTab(key)}>
            {label}
          </button>
        ))}
      </div>
      {live && (
        <div class="list-tools">
          <input type="search" class="input" placeholder="搜索便签…" autoFocus value={state.query}
            onInput={(e) => store.type((e.currentTarget as HTMLInputElement).value)}
            onKeyDown={(e) => {
              if (e.key === "Enter" && !e.isComposing) void store.openFirst();
            }} />
          <div class="list-chips">
            {[{ id: ALL_GROUPS, name: "全部" }, ...state.groups].map((g) => (
              <button key={g.id} type="button" title={g.name} class={`chip list-chip${g.id === state.group ? " active" : ""}`}
                onClick={() => store.setGroup(g.id)}>{g.name}</button>
            ))}
          </div>
        </div>
      )}
      {notes.length === 0 ? <div class="list-empty hint">{empty}</div> : (
        <VirtualRows key={state.tab} notes={notes} row={(note, top) => (
          <NoteRow key={note.id} note={note} query={query} groups={groups} top={top}
            onOpen={live ? () => void store.open(note.id) : undefined}
            onRestore={live ? undefined : () => void store.restore(note.id)} />
        )} />
      )}
      <Toast toast={toast} />
    </div>
  );
}
