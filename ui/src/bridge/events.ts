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

/** Installs the entry point the shell calls for every event. */
export function installEventEntry(): void {
  window.__quillpad = { dispatch };
}

/** Registers a handler for a core event; the answer removes it again. */
export function listen(name: string, handler: Handler): () => void {
  let set = handlers.get(name);
  if (!set) handlers.set(name, (set = new Set()));
  set.add(handler);
  return () => {
    set.delete(handler);
  };
}
