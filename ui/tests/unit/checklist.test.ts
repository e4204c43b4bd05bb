import { describe, expect, it } from "vitest";
import { parseChecklist, writeChecklist } from "../../src/checklist";

describe("checklist syntax", () => {
  it.each([
    ["[x] a\n[ ] b\nc", [{ done: true, text: "a" }, { done: false, text: "b" }, { done: false, text: "c" }]],
    ["[X]done", [{ done: true, text: "done" }]],
    ["[x]  two blanks", [{ done: true, text: " two blanks" }]],
    ["[x]\ttab", [{ done: true, text: "tab" }]],
    ["[ ] milk", [{ done: false, text: "milk" }]],
    ["[y] other mark", [{ done: false, text: "[y] other mark" }]],
    [" [x] indented", [{ done: false, text: " [x] indented" }]],
    ["", [{ done: false, text: "" }]],
  ])("reads %j", (text, items) => {
    expect(parseChecklist(text)).toEqual(items);
  });

  it.each([
    [[{ done: true, text: "a" }, { done: false, text: "b" }, { done: true, text: "c" }], "[x] a\nb\n[x] c"],
    [[{ done: false, text: "" }, { done: true, text: "" }], "\n[x] "],
  ])("writes %j", (items, text) => {
    expect(writeChecklist(items)).toBe(text);
  });

  it("drops blank marks when written back", () => {
    const items = parseChecklist("[x] a\n[ ] b\nc");
    items[2] = { ...items[2], done: true };
    expect(writeChecklist(items)).toBe("[x] a\nb\n[x] c");
  });
});
