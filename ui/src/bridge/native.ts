// The two message channels the shell offers every page: "quillpad" carries
// command calls, "quillpadWindow" operations on the page's own window. Two
// hosts carry them: WebKitGTK's message handlers, which answer each message,
// and WebView2's `chrome.webview`, which only passes messages both ways, so
// its calls carry an id that the shell's reply names.
interface ReplyChannel {
  postMessage(text: string): Promise<unknown>;
}

interface NativeHandlers {
  quillpad?: ReplyChannel;
  quillpadWindow?: ReplyChannel;
}

interface HostMessageEvent {
  data: unknown;
}

export interface WebViewChannel {
  postMessage(message: unknown): void;
  addEventListener(type: "message", listener: (event: HostMessageEvent) => void): void;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: NativeHandlers };
    chrome?: { webview?: WebViewChannel };
  }
}

export type ChannelName = keyof NativeHandlers;

/** What the WebView2 shell posts back: the answer to one call, or an event. */
type HostMessage =
  | { kind: "reply"; id: number; ok: boolean; value?: unknown; error?: unknown }
  | { kind: "event"; name: string; payload: unknown };

interface Pending {
  resolve(value: unknown): void;
  reject(reason: unknown): void;
}

const pending = new Map<number, Pending>();
let nextId = 1;
// The web view whose messages this page already listens to; a page has one.
let listenedTo: WebViewChannel | undefined;

function readHostMessage(data: unknown): HostMessage | undefined {
  let message = data;
  if (typeof data === "string") {
    try {
      message = JSON.parse(data);
    } catch {
      return undefined;
    }
  }
  if (!message || typeof message !== "object") return undefined;
  const kind = (message as { kind?: unknown }).kind;
  return kind === "reply" || kind === "event" ? (message as HostMessage) : undefined;
}

function onHostMessage(event: HostMessageEvent): void {
  const message = readHostMessage(event.data);
  if (message?.kind === "event") {
    window.__quillpad?.dispatch(message.name, message.payload);
    return;
  }
  if (message?.kind !== "reply") return;
  const call = pending.get(message.id);
  if (!call) return;
  pending.delete(message.id);
  if (message.ok) call.resolve(message.value);
  else call.reject(message.error);
}

function listenTo(webview: WebViewChannel): void {
  if (listenedTo === webview) return;
  webview.addEventListener("message", onHostMessage);
  listenedTo = webview;
}

function postToWebView(webview: WebViewChannel, channel: ChannelName, body: string): Promise<unknown> {
  listenTo(webview);
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    try {
      webview.postMessage(JSON.stringify({ channel, id, body }));
    } catch (err) {
      pending.delete(id);
      reject(err);
    }
  });
}

/** Starts taking the WebView2 shell's events before the first call; nothing under WebKit. */
export function listenToHost(): void {
  const webview = window.chrome?.webview;
  if (webview && !window.webkit?.messageHandlers) listenTo(webview);
}

export function post(channel: ChannelName, message: object): Promise<unknown> {
  const body = JSON.stringify(message);
  const handlers = window.webkit?.messageHandlers;
  if (handlers) {
    const target = handlers[channel];
    if (!target) return Promise.reject(`bridge channel ${channel} is missing`);
    try {
      return Promise.resolve(target.postMessage(body));
    } catch (err) {
      return Promise.reject(err);
    }
  }
  const webview = window.chrome?.webview;
  if (webview) return postToWebView(webview, channel, body);
  return Promise.reject(`bridge channel ${channel} is missing`);
}

/** The shell rejects with an Error carrying the text, or with the bare text. */
export function errorText(err: unknown): string {
  if (typeof err === "string") return err;
  if (err instanceof Error) return err.message;
  if (err && typeof err === "object" && "message" in err) return String((err as { message: unknown }).message);
  return String(err);
}
