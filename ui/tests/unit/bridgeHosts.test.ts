import { afterEach, describe, expect, it, vi } from "vitest";
import { api, invoke } from "../../src/bridge/commands";
import { installEventEntry, listen } from "../../src/bridge/events";
import { win } from "../../src/bridge/window";
import { type Answerer, bothHosts, webkitHost, webviewHost, webviewHostWith } from "./fakeHosts";

// A small core: answers get_note_cmd by id, refuses the rest.
const core: Answerer = (channel, body) => {
  const message = JSON.parse(body);
  if (channel === "quillpadWindow") return { ok: true, value: message.op === "isComposited" ? "false" : "" };
  if (message.command !== "get_note_cmd") return { ok: false, error: `command ${message.command} not found` };
  if (message.args.id === "gone") return { ok: false, error: "便签不存在" };
  return { ok: true, value: JSON.stringify({ id: message.args.id, content: "正文" }) };
};

const hosts = [...bothHosts, webviewHostWith({ reorder: true }), webviewHostWith({ replyAsText: true })];

describe.each(hosts)("the bridge over $name", (host) => {
  afterEach(() => vi.unstubAllGlobals());

  it("answers a command with its parsed result and posts WebKit's body text", async () => {
    const fake = host.install(core);
    await expect(api.getNote("n1")).resolves.toEqual({ id: "n1", content: "正文" });
    expect(fake.posted).toEqual([{ channel: "quillpad", body: '{"command":"get_note_cmd","args":{"id":"n1"}}' }]);
  });

  it("rejects a failed command with the core's error text unchanged", async () => {
    host.install(core);
    await expect(api.getNote("gone")).rejects.toBe("便签不存在");
    await expect(invoke("list_notes_cmd")).rejects.toBe("command list_notes_cmd not found");
  });

  it("gives each of several calls in flight its own answer", async () => {
    host.install(core);
    const ids = ["a", "b", "gone", "c"];
    const settled = await Promise.allSettled(ids.map((id) => api.getNote(id)));
    expect(settled).toEqual([
      { status: "fulfilled", value: { id: "a", content: "正文" } },
      { status: "fulfilled", value: { id: "b", content: "正文" } },
      { status: "rejected", reason: "便签不存在" },
      { status: "fulfilled", value: { id: "c", content: "正文" } },
    ]);
  });

  it("carries window operations on their own channel with their text answers", async () => {
    const fake = host.install(core);
    await expect(win.isComposited()).resolves.toBe(false);
    await win.setAlwaysOnTop(true);
    expect(fake.posted).toEqual([
      { channel: "quillpadWindow", body: '{"op":"isComposited"}' },
      { channel: "quillpadWindow", body: '{"op":"setAlwaysOnTop","value":true}' },
    ]);
  });

  it("hands events to the listeners of their name with the parsed payload", () => {
    const fake = host.install(core);
    installEventEntry();
    const changed: string[] = [];
    const fired: unknown[] = [];
    const stop = listen("note://changed", (id) => changed.push(id));
    listen("remind://fired", (payload) => fired.push(payload));
    // An id of digits only must stay a string.
    fake.emit("note://changed", '"123456789012345678901234"');
    fake.emit("remind://fired", '{"id":"n1","missed":true}');
    stop();
    fake.emit("note://changed", '"n2"');
    expect(changed).toEqual(["123456789012345678901234"]);
    expect(fired).toEqual([{ id: "n1", missed: true }]);
  });
});

describe("choosing the host", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("fails a call at once when the page runs in neither host", async () => {
    vi.stubGlobal("window", { chrome: {} });
    await expect(api.getNote("n1")).rejects.toBe("bridge channel quillpad is missing");
  });

  it("prefers WebKit's handlers when both are there", async () => {
    const webkit = webkitHost.install(core);
    const both = window as unknown as Record<string, unknown>;
    let webviewPosts = 0;
    both.chrome = { webview: { postMessage: () => webviewPosts++, addEventListener: () => undefined } };
    await api.getNote("n1");
    expect(webkit.posted).toHaveLength(1);
    expect(webviewPosts).toBe(0);
  });

  it("ignores WebView2 messages that are neither a pending reply nor an event", async () => {
    const fake = webviewHost.install(core);
    installEventEntry();
    const changed: string[] = [];
    listen("note://changed", (id) => changed.push(id));
    const answer = api.getNote("n1");
    for (const stray of ["not json", { kind: "reply", id: 9999, ok: false, error: "x" }, { something: "else" }, null])
      fake.sendRaw!(stray);
    fake.emit("note://changed", '"n1"');
    await expect(answer).resolves.toEqual({ id: "n1", content: "正文" });
    expect(changed).toEqual(["n1"]);
  });
});
