// The notes list's state and actions, apart from its components so that
// tests can drive it without a page.
import type { api } from "../../bridge/commands";
import { errorText } from "../../bridge/native";
import type { ShowToast } from "../../toast";
import type { Group, Note } from "../../types";
import { byNewestChange, wellFormed } from "./match";

/** Typing pauses this long before a search is sent. */
export const SEARCH_PAUSE_MS = 150;
export const ALL_GROUPS = "";

export type ListTab = "live" | "deleted";

export interface ListState {
  tab: ListTab;
  query: string;
  /** The query the shown results answer. */
  searched: string;
  group: string;
  notes: Note[];
  /** Ids of the matching notes, newest change first; null without a query. */
  hits: string[] | null;
  deleted: Note[];
  groups: Group[];
  loaded: boolean;
}

export type ListCommands = Pick<typeof api,
  "listNotes" | "listGroups" | "searchNotes" | "listDeletedNotes" | "restoreNote" | "openNote">;

export interface ListDeps {
  api: ListCommands;
  toast: ShowToast;
  pauseMs?: number;
}

export interface ListStore {
  get(): ListState;
  subscribe(listener: () => void): () => void;
  /** Reads the notes, the groups and the deleted notes again. */
  refresh(): Promise<void>;
  type(query: string): void;
  /** Sends a search still waiting for the pause, and waits for its answer. */
  settle(): Promise<void>;
  setTab(tab: ListTab): void;
  setGroup(group: string): void;
  open(id: string): Promise<void>;
  openFirst(): Promise<void>;
  restore(id: string): Promise<void>;
}

/** The live notes the list shows now: the search's hits in the chosen group. */
export function visibleNotes(state: ListState): Note[] {
  let notes = state.notes;
  if (state.hits) {
    const byId = new Map(notes.map((n) => [n.id, n]));
    notes = state.hits.flatMap((id) => byId.get(id) ?? []);
  }
  return state.group === ALL_GROUPS ? notes : notes.filter((n) => n.groupId === state.group);
}

export function createListStore({ api, toast, pauseMs = SEARCH_PAUSE_MS }: ListDeps): ListStore {
  let state: ListState = {
    tab: "live", query: "", searched: "", group: ALL_GROUPS, notes: [], hits: null, deleted: [], groups: [], loaded: false,
  };
  const listeners = new Set<() => void>();
  const set = (change: Partial<ListState>) => {
    state = { ...state, ...change };
    for (const listener of listeners) listener();
  };
  const fail = (err: unknown) => toast(errorText(err));

  let timer: ReturnType<typeof setTimeout> | undefined;
  let searching: Promise<void> = Promise.resolve();
  let serial = 0;

  // Only the answer to the latest query is shown; an older one arriving late is dropped.
  const search = (): Promise<void> => {
    clearTimeout(timer);
    timer = undefined;
    const query = wellFormed(state.query.trim());
    const mine = ++serial;
    if (query === "") {
      set({ hits: null, searched: "" });
      return Promise.resolve();
    }
    searching = api.searchNotes(query).then(
      (hits) => { if (mine === serial) set({ hits, searched: query }); },
      fail,
    );
    return searching;
  };

  const refresh = async () => {
    try {
      const [notes, groups, deleted] = await Promise.all([api.listNotes(), api.listGroups(), api.listDeletedNotes()]);
      const groupGone = state.group !== ALL_GROUPS && !groups.some((g) => g.id === state.group);
      set({ notes: [...notes].sort(byNewestChange), groups, deleted, loaded: true, group: groupGone ? ALL_GROUPS : state.group });
    } catch (err) {
      fail(err);
    }
    if (state.query.trim() !== "") await search();
  };

  const open = async (id: string) => {
    try {
      await api.openNote(id);
    } catch (err) {
      fail(err);
    }
  };

  return {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    refresh,
    type(query) {
      set({ query });
      clearTimeout(timer);
      timer = setTimeout(() => void search(), pauseMs);
    },
    async settle() {
      await (timer !== undefined ? search() : searching);
    },
    setTab: (tab) => set({ tab }),
    setGroup: (group) => set({ group }),
    open,
    async openFirst() {
      await this.settle();
      const [first] = visibleNotes(state);
      if (first) await open(first.id);
    },
    async restore(id) {
      try {
        await api.restoreNote(id);
        toast("已恢复", "ok");
      } catch (err) {
        fail(err);
      }
      await refresh();
    },
  };
}
