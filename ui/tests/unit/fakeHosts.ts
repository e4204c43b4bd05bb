// Stand-ins for the two web-view hosts the bridge speaks, each installed as
// the test's `window`. Both record what the page posted and answer through
// the host's own mechanism: WebKit's postMessage promise, WebView2's reply
// messages.
import { vi } from "vitest";

export type Answer = { ok: true; value?: string } | { ok: false; error: string };
export type Answerer = (channel: string, body: string) => Answer;

export interface FakeHost {
  /** Every message as the page's bridge code sent it: channel and body text. */
  posted: { channel: string; body: string }[];
  /** Sends an event the way this host's shell does. */
  emit(name: string, payloadJson: string): void;
  /** WebView2 only: posts any message to the page, as a stray or broken shell might. */
  sendRaw?(data: unknown): void;
}

export interface HostKind {
  name: string;
  install(answer: Answerer): FakeHost;
}

const later = () => new Promise((resolve) => setTimeout(resolve, 0));

export const webkitHost: HostKind = {
  name: "WebKit message handlers",
  install(answer) {
    const posted: FakeHost["posted"] = [];
    const channel = (name: string) => ({
      postMessage: async (body: string) => {
        posted.push({ channel: name, body });
        await later();
        const reply = answer(name, body);
        if (!reply.ok) throw new Error(reply.error);
        return reply.value;
      },
    });
    const win: Record<string, unknown> = {
      webkit: { messageHandlers: { quillpad: channel("quillpad"), quillpadWindow: channel("quillpadWindow") } },
    };
    vi.stubGlobal("window", win);
    return {
      posted,
      emit: (name, payloadJson) => (win.__quillpad as { dispatch(n: string, p: string): void }).dispatch(name, payloadJson),
    };
  },
};

type Listener = (event: { data: unknown }) => void;

/** Answers in the reverse order of the calls when `reorder` is set, as a busy shell may. */
export function webviewHostWith(options: { reorder?: boolean; replyAsText?: boolean } = {}): HostKind {
  return {
    name: `WebView2 chrome.webview${options.reorder ? ", answers out of order" : ""}${options.replyAsText ? ", replies as text" : ""}`,
    install(answer) {
      const posted: FakeHost["posted"] = [];
      const listeners: Listener[] = [];
      let queued: (() => void)[] = [];
      const send = (data: unknown) => {
        const wire = options.replyAsText ? JSON.stringify(data) : structuredClone(data);
        for (const listener of [...listeners]) listener({ data: wire });
      };
      const flush = () => {
        const batch = options.reorder ? queued.reverse() : queued;
        queued = [];
        for (const deliver of batch) deliver();
      };
      const webview = {
        postMessage(message: unknown) {
          if (typeof message !== "string") throw new Error("the shell reads messages as strings");
          const { channel, id, body } = JSON.parse(message) as { channel: string; id: number; body: string };
          posted.push({ channel, body });
          if (!queued.length) setTimeout(flush, 0);
          queued.push(() => send({ kind: "reply", id, ...answer(channel, body) }));
        },
        addEventListener(type: string, listener: Listener) {
          if (type === "message") listeners.push(listener);
        },
      };
      vi.stubGlobal("window", { chrome: { webview } });
      return {
        posted,
        emit: (name, payloadJson) => send({ kind: "event", name, payload: payloadJson }),
        sendRaw: (data) => listeners.forEach((listener) => listener({ data })),
      };
    },
  };
}

export const webviewHost = webviewHostWith();

export const bothHosts: HostKind[] = [webkitHost, webviewHost];
