import { describe, expect, it } from "vitest";
import { noteExcerpt } from "../../src/excerpt";
import { formatDateTime } from "../../src/format";

describe("reminder excerpt", () => {
  it.each([
    ["\n  \n[x] pay rent\nmore", "pay rent"],
    ["[ ]  two", " two"],
    ["  indented first", "  indented first"],
    ["x".repeat(80), "x".repeat(60)],
    ["文".repeat(61), "文".repeat(60)],
    [" \n\t\n", ""],
    ["", ""],
    [null, ""],
  ])("of %j is %j", (content, excerpt) => {
    expect(noteExcerpt(content)).toBe(excerpt);
  });

  it("writes the due time in full", () => {
    expect(formatDateTime(new Date(2025, 2, 7, 9, 5).getTime())).toBe("2025-03-07 09:05");
  });
});
