import { listenToHost } from "./native";

/** Payload of every event a page can receive, by event name. */
export interface Events {
  /** The id of the note whose stored state changed. */
  "note://changed": string;
  /** True once a master password is set or the vault unlocked, false once it is locked. */
  "vault://changed": boolean;
  /** The id of the group added, renamed or deleted. */
  "groups://changed": string;
  "config://changed": true;
  /** `at`: Unix time in milliseconds. */
  "sync://status": { pushed: number; applied: number; conflicts: number; at: number };
  "remind://fired": { id: string; missed: boolean };
  /** Sent by the window shell itself when the screen starts or stops compositing. */
  "shell://composited": boolean;
}

export type EventName = keyof Events;

/** The names of `Events` at run time; the compiler keeps both in step. */
export const EVENT_NAMES = Object.keys({
  "note://changed": true,
  "vault://changed": true,
  "groups://changed": true,
  "config://changed": true,
  "sync://status": true,
  "remind://fired": true,
  "shell://composited": true,
} satisfies Record<EventName, true>) as EventName[];

type Handler = (payload: unknown) => void;

const handlers = new Map<string, Set<Handler>>();

function parsePayload(payloadJson: unknown): unknown {
  if (typeof payloadJson !== "string") return payloadJson;
  try {
    return JSON.parse(payloadJson);
  } catch {
    return payloadJson;
  }
}

function dispatch(name: string, payloadJson: unknown): void {
  const payload = parsePayload(payloadJson);
  for (const handler of [...(handlers.get(name) ?? [])]) {
    try {
      handler(payload);
    } catch (err) {
      console.error(`handler of ${name} failed`, err);
    }
  }
}

declare global {
  interface Window {
    __quillpad?: { dispatch: typeof dispatch };
  }
}

/** Installs the entry point the shell calls for every event (WebKit calls it
 * directly; WebView2's event messages are handed to it). */
export function installEventEntry(): void {
  window.__quillpad = { dispatch };
  listenToHost();
}

/** Registers a handler for a core event; the answer removes it again. */
export function listen<K extends EventName>(name: K, handler: (payload: Events[K]) => void): () => void {
  let set = handlers.get(name);
  if (!set) handlers.set(name, (set = new Set()));
  // The shell sends each event with the payload its name stands for.
  const untyped = handler as Handler;
  set.add(untyped);
  return () => {
    set.delete(untyped);
  };
}
