import { describe, expect, it } from "vitest";
import { parseRoute } from "../../src/routes";

describe("routes", () => {
  it.each([
    ["#note/abc%20def", { view: "note", id: "abc def" }],
    ["#note/0123456789abcdef01234567", { view: "note", id: "0123456789abcdef01234567" }],
    ["#reminder/a%2Fb", { view: "reminder", id: "a/b" }],
    ["#settings", { view: "settings" }],
    ["#settings/x", { view: "blank" }],
    ["#list", { view: "list" }],
    ["", { view: "blank" }],
    ["#", { view: "blank" }],
    ["#notes", { view: "blank" }],
    ["#note/%E0%A4%A", { view: "blank" }],
  ])("%j", (hash, route) => {
    expect(parseRoute(hash)).toEqual(route);
  });
});
