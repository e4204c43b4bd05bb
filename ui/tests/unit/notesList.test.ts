import { describe, expect, it } from "vitest";
import { findMatch, matchSnippet, rowTitle, wellFormed } from "../../src/views/list/match";
import { createListStore } from "../../src/views/list/store";
import type { Note } from "../../src/types";

const note = (fields: Partial<Note>) => ({ content: "", locked: false, ...fields }) as Note;

describe("notes list text", () => {
  it.each([
    ["abc", "abc"],
    ["a\uD800b", "a\uFFFDb"],
    ["\uDC00", "\uFFFD"],
    ["😀", "😀"],
  ])("wellFormed(%j) is %j", (query, sent) => expect(wellFormed(query)).toBe(sent));

  it.each([
    ["Hello World", "world", [6, 11]],
    ["买苹果和香蕉", "香蕉", [4, 6]],
    ["ÉCOLE", "école", [0, 5]],
    ["abc", "x", null],
    ["abc", "", null],
  ])("findMatch(%j, %j)", (text, query, at) => expect(findMatch(text, query)).toEqual(at));

  it.each([
    [note({ content: "\n\n  " }), "（空白便签）"],
    [note({ content: "[x] 完成\n下一行" }), "完成"],
    [note({ encrypted: true, locked: true }), "🔐 已加密，解锁后可见"],
  ])("rowTitle %#", (n, title) => expect(rowTitle(n)).toBe(title));

  it("a snippet shows a match the title does not", () => {
    const n = note({ content: "标题\n" + "x".repeat(30) + "目标词在这里" });
    expect(matchSnippet(n, "目标词")).toMatch(/^…x+目标词在这里$/);
    expect(matchSnippet(n, "标题")).toBe("");
  });
});

describe("notes list store", () => {
  it("shows only the answer to the latest query", async () => {
    const answers: Record<string, (ids: string[]) => void> = {};
    const api = {
      searchNotes: (q: string) => new Promise<string[]>((resolve) => (answers[q] = resolve)),
    } as never;
    const store = createListStore({ api, toast: () => undefined, pauseMs: 0 });
    store.type("old");
    const first = store.settle();
    store.type("new");
    const second = store.settle();
    answers.new(["n"]);
    answers.old(["o"]);
    await Promise.all([first, second]);
    expect(store.get().hits).toEqual(["n"]);
    expect(store.get().searched).toBe("new");
  });
});
