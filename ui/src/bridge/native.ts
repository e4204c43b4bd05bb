// The two message channels the shell registers on every web view.
interface ReplyChannel {
  postMessage(text: string): Promise<unknown>;
}

interface NativeHandlers {
  quillpad?: ReplyChannel;
  quillpadWindow?: ReplyChannel;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: NativeHandlers };
  }
}

export type ChannelName = keyof NativeHandlers;

export function post(channel: ChannelName, message: object): Promise<unknown> {
  const target = window.webkit?.messageHandlers?.[channel];
  if (!target) return Promise.reject(`bridge channel ${channel} is missing`);
  try {
    return Promise.resolve(target.postMessage(JSON.stringify(message)));
  } catch (err) {
    return Promise.reject(err);
  }
}

/** The shell rejects with an Error carrying the text, or with the bare text. */
export function errorText(err: unknown): string {
  if (typeof err === "string") return err;
  if (err instanceof Error) return err.message;
  if (err && typeof err === "object" && "message" in err) return String((err as { message: unknown }).message);
  return String(err);
}
