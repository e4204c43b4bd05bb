/**
 * What the shell asks a note's page around sleep: whether it may sleep now
 * (no open panel, nothing left to store), and, once woken with keys typed
 * meanwhile, where those keys go.
 */
const holds = new Set<() => boolean>();

/** Keeps the page awake while `busy` answers true; returns the release. */
export function holdSleepWhile(busy: () => boolean): () => void {
  holds.add(busy);
  return () => holds.delete(busy);
}

export function maySleep(): boolean {
  return document.querySelector(".panel") === null && ![...holds].some((busy) => busy());
}

/** Keys typed into a sleeping note continue its text. */
export function takeHeldKeys(): void {
  const editor = document.querySelector<HTMLTextAreaElement>(".note-editor");
  if (!editor || editor.readOnly) return;
  editor.focus();
  editor.setSelectionRange(editor.value.length, editor.value.length);
}

export function installSleepAnswers(): void {
  Object.assign(window, { __quillpadMaySleep: maySleep, __quillpadWoken: takeHeldKeys });
}
