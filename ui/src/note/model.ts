import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { api } from "../bridge/commands";
import { listen } from "../bridge/events";
import { errorText } from "../bridge/native";
import { win } from "../bridge/window";
import { parseChecklist, writeChecklist, type ChecklistItem } from "../checklist";
import type { ShowToast } from "../toast";
import { holdSleepWhile } from "./sleep";
import type { Group, MetaPatch, Note } from "../types";

export const STORE_DELAY_MS = 600;
/** Steady typing without a pause is still stored this often, so a crash loses at most this much. */
export const STORE_MAX_WAIT_MS = 2000;
export const REFOLD_DELAY_MS = 500;
export const MIN_FONT_SIZE = 11;
export const MAX_FONT_SIZE = 32;

/** Fields whose focus means the user is typing, so a re-read must not replace the text. */
export const EDITING_FIELD = ".note-editor, .check-text";

type Timer = ReturnType<typeof setTimeout> | undefined;
const ignore = () => undefined;

export interface NoteState {
  note: Note | null;
  groups: Group[];
  text: string;
  items: ChecklistItem[];
  fontSize: number;
  loadError: string;
}

export interface NoteActions {
  editText(text: string): void;
  editItems(items: ChecklistItem[]): void;
  /** Stores pending text; resolves after every earlier store has settled too. */
  store(): Promise<void>;
  reread(typingGuard: boolean): Promise<void>;
  refreshNote(): Promise<void>;
  refreshGroups(): Promise<void>;
  /** Applies a metadata change; a refusal is not reported, the last note stays shown. */
  patch(patch: MetaPatch): Promise<void>;
  changeFontSize(delta: number): void;
  toggleTodo(): void;
  hide(): Promise<void>;
  remove(): Promise<void>;
  unlock(password: string): Promise<boolean>;
  expand(): void;
  pointerEnteredStrip(): void;
  pointerLeftView(buttons?: number): void;
  pointerEnteredView(): void;
  toast: ShowToast;
}

interface NoteController extends NoteActions {
  /** Loads the note, reports the view ready and listens for changes; answers the unlisteners. */
  start(isAlive: () => boolean): Promise<Array<() => void>>;
}

// A field keeps being the active element after its window loses focus, so the
// window's own focus is checked too: otherwise a note left in the background
// would ignore changes from elsewhere and later store its stale text over them.
function typingInView(): boolean {
  return document.hasFocus() && (document.activeElement?.matches(EDITING_FIELD) ?? false);
}

/**
 * Puts the text cursor at the end of the note's first editing field, once
 * the view has drawn it, so that typing right after the window appears goes
 * into the note. A hidden page may never draw a frame, so a timer waits.
 */
async function focusEditorWhenDrawn(note: Note): Promise<void> {
  if (note.readonly || note.locked || note.collapsed) return;
  await new Promise((resolve) => setTimeout(resolve));
  const field = document.querySelector<HTMLInputElement | HTMLTextAreaElement>(EDITING_FIELD);
  if (!field) return;
  // The cursor goes to the end while the view stays at the top of the text.
  field.focus({ preventScroll: true });
  const end = field.value.length;
  field.setSelectionRange(end, end);
  field.scrollTop = 0;
}

/** See .hover-reset in the style sheet. */
function forgetHoverUntilPointerMoves(): void {
  const root = document.documentElement;
  root.classList.add("hover-reset");
  const moved = () => {
    root.classList.remove("hover-reset");
    document.removeEventListener("mousemove", moved, true);
  };
  document.addEventListener("mousemove", moved, true);
}

export function useNoteModel(id: string, toast: ShowToast): [NoteState, NoteActions] {
  const [note, setNote] = useState<Note | null>(null);
  const [groups, setGroups] = useState<Group[]>([]);
  const [text, setTextState] = useState("");
  const [items, setItems] = useState<ChecklistItem[]>(() => parseChecklist(""));
  const [fontSize, setFontSize] = useState(14);
  const [loadError, setLoadError] = useState("");

  const noteRef = useRef<Note | null>(null);
  const textRef = useRef("");
  const fontSizeRef = useRef(14);
  const dirty = useRef(false);
  const saveTimer = useRef<Timer>(undefined);
  const maxWaitTimer = useRef<Timer>(undefined);
  const unfoldAskedHere = useRef(false);
  const lastEditAt = useRef(-Infinity);
  const deferredReread = useRef<Timer>(undefined);
  const refoldTimer = useRef<Timer>(undefined);
  const storeQueue = useRef<Promise<void>>(Promise.resolve());
  useEffect(() => holdSleepWhile(() => dirty.current), []);

  const actions = useMemo<NoteController>(() => {
    // The view does not always see the pointer come or go (it left the strip
    // before the note unfolded, or the note unfolded under it), so the shell
    // says where it is when the delay runs out.
    const foldUnlessPointerOver = async () => {
      if (await win.pointerInside().catch(() => false)) return;
      api.recollapseNote(id).catch(ignore);
    };
    const scheduleRefold = () => {
      clearTimeout(refoldTimer.current);
      refoldTimer.current = setTimeout(() => {
        refoldTimer.current = undefined;
        void foldUnlessPointerOver();
      }, REFOLD_DELAY_MS);
    };
    const takeNote = (received: Note) => {
      const unfolded = noteRef.current?.collapsed === true && !received.collapsed && received.edge !== null;
      noteRef.current = received;
      setNote(received);
      if (!unfolded) return;
      // Unfolded on the pointer's visit, where the pointer may not be any
      // more: no leave would ever come. A note unfolded for another reason
      // ("打开便签" of a reminder) stays until the pointer has been over it.
      if (unfoldAskedHere.current) scheduleRefold();
      unfoldAskedHere.current = false;
    };
    const setText = (value: string) => {
      textRef.current = value;
      setTextState(value);
    };
    const takeFontSize = (size: number) => {
      fontSizeRef.current = size;
      setFontSize(size);
    };
    // The items are rebuilt from the text without writing them back: only user
    // edits store. A long plain text is not split into items it does not show.
    const rebuildItems = () => {
      if (noteRef.current?.todo) setItems(parseChecklist(textRef.current));
    };

    const storeNow = async () => {
      if (!dirty.current || !noteRef.current) return;
      dirty.current = false;
      clearTimeout(saveTimer.current);
      clearTimeout(maxWaitTimer.current);
      maxWaitTimer.current = undefined;
      try {
        takeNote(await api.saveContent(id, textRef.current));
      } catch (err) {
        dirty.current = true;
        toast(errorText(err));
      }
    };
    const store = () => (storeQueue.current = storeQueue.current.then(storeNow));
    const markDirty = () => {
      dirty.current = true;
      lastEditAt.current = performance.now();
      clearTimeout(saveTimer.current);
      saveTimer.current = setTimeout(store, STORE_DELAY_MS);
      maxWaitTimer.current ??= setTimeout(store, STORE_MAX_WAIT_MS);
    };

    const reread = async (typingGuard: boolean) => {
      let received: Note;
      try {
        received = await api.getNote(id);
      } catch {
        // The note is gone from the store: this window has nothing left to show.
        win.destroy().catch(ignore);
        return;
      }
      // A pending store is an edit not yet sent (a ticked checkbox holds no
      // text focus), so it keeps the local text like typing does.
      const editing = typingInView() || dirty.current;
      const keepLocal = typingGuard && editing && received.content !== textRef.current
        && !received.readonly && !received.locked;
      if (!keepLocal) setText(received.content);
      takeFontSize(received.fontSize);
      takeNote(received);
      rebuildItems();
    };

    // While the user types, the typing guard would keep the local text anyway,
    // so a change (the echo of the view's own store above all) is read once
    // typing pauses: reading a long note back every two seconds stalled typing.
    const rereadAfterTyping = () => {
      clearTimeout(deferredReread.current);
      const quietFor = performance.now() - lastEditAt.current;
      if (!typingInView() || quietFor >= STORE_DELAY_MS) return void reread(true);
      deferredReread.current = setTimeout(rereadAfterTyping, STORE_DELAY_MS - quietFor);
    };

    const expand = () => {
      unfoldAskedHere.current = true;
      api.expandNote(id).catch(ignore);
    };

    const refreshGroups = async () => {
      try {
        setGroups(await api.listGroups());
      } catch {
        // keep the last list
      }
    };

    const patch = async (change: MetaPatch) => {
      try {
        takeNote(await api.patchMeta(id, change));
      } catch {
        // Refusals of metadata changes are silent by design, but what the
        // user already moved (font size, slider) goes back to the last note.
        const last = noteRef.current;
        if (!last) return;
        takeFontSize(last.fontSize);
        setNote({ ...last });
      }
    };

    return {
      editText(value) {
        setText(value);
        markDirty();
      },
      editItems(next) {
        setItems(next);
        const written = writeChecklist(next);
        if (written === textRef.current) return;
        setText(written);
        markDirty();
      },
      store,
      reread,
      async refreshNote() {
        try {
          takeNote(await api.getNote(id));
        } catch {
          // keep showing the last note
        }
      },
      refreshGroups,
      patch,
      changeFontSize(delta) {
        const current = fontSizeRef.current;
        const next = Math.min(MAX_FONT_SIZE, Math.max(MIN_FONT_SIZE, current + delta));
        if (next === current) return;
        takeFontSize(next);
        void patch({ fontSize: next });
      },
      toggleTodo() {
        const current = noteRef.current;
        if (!current || current.readonly) return;
        void patch({ todo: !current.todo }).then(rebuildItems);
      },
      async hide() {
        await store();
        forgetHoverUntilPointerMoves();
        await win.hide().catch(ignore);
      },
      async remove() {
        await store();
        try {
          await api.deleteNote(id);
        } catch {
          return;
        }
        await win.destroy().catch(ignore);
      },
      async unlock(password) {
        try {
          await api.vaultUnlock(password);
        } catch (err) {
          toast(errorText(err));
          return false;
        }
        await reread(false);
        toast("已解锁", "ok");
        return true;
      },
      expand,
      pointerEnteredStrip() {
        clearTimeout(refoldTimer.current);
        refoldTimer.current = undefined;
        expand();
      },
      pointerEnteredView() {
        // Back over the note before the delay ran out: it stays unfolded.
        if (noteRef.current?.collapsed) return;
        clearTimeout(refoldTimer.current);
        refoldTimer.current = undefined;
      },
      pointerLeftView(buttons = 0) {
        // A leave with the primary button held is the window manager taking
        // the pointer for a drag, not the user moving away from the note.
        if (buttons & 1) return;
        const current = noteRef.current;
        if (!current || current.collapsed || !current.edge) return;
        scheduleRefold();
      },
      toast,
      async start(isAlive) {
        try {
          const received = await api.getNote(id);
          setText(received.content);
          takeFontSize(received.fontSize);
          takeNote(received);
        } catch (err) {
          setLoadError(errorText(err));
          return [];
        }
        // With the note in hand the window must still come up, so later steps
        // only keep their error.
        const keepError = (err: unknown) => setLoadError(errorText(err));
        setGroups(await api.listGroups().catch((err) => (keepError(err), [])));
        rebuildItems();
        if (noteRef.current) await focusEditorWhenDrawn(noteRef.current);
        await api.noteReady(id).catch(keepError);
        if (!isAlive()) return [];
        return [
          listen("note://changed", (changedId) => {
            if (changedId === id) rereadAfterTyping();
          }),
          listen("vault://changed", () => void reread(true)),
          // The chip and the group menu show names; an added, renamed or deleted group changes them.
          listen("groups://changed", () => void refreshGroups()),
        ];
      },
    };
  }, [id, toast]);

  useEffect(() => {
    let alive = true;
    let unlisteners: Array<() => void> = [];
    actions.start(() => alive).then((registered) => (unlisteners = registered));
    const storeOnUnload = () => void actions.store();
    window.addEventListener("pagehide", storeOnUnload);
    return () => {
      alive = false;
      window.removeEventListener("pagehide", storeOnUnload);
      unlisteners.forEach((unlisten) => unlisten());
      clearTimeout(refoldTimer.current);
      clearTimeout(maxWaitTimer.current);
      clearTimeout(deferredReread.current);
      void actions.store();
    };
  }, [actions]);

  return [{ note, groups, text, items, fontSize, loadError }, actions];
}
