import { describe, expect, it } from "vitest";
import { placePanel } from "../../src/placement";
import { stripMarks } from "../../src/strip";

describe("strip marks", () => {
  it.each([
    ["top", "abcdefgh", 22.8, 5],
    ["left", "abcdefgh", 14.8, 4],
    ["right", "abcdefgh", 14.8, 4],
    ["top", "x".repeat(40), 46, 5],
    ["left", "x".repeat(40), 30, 4],
  ])("docked %s, line %j", (edge, line, width, height) => {
    const [mark] = stripMarks(line, edge);
    expect(mark.width).toBeCloseTo(width, 5);
    expect(mark.height).toBe(height);
  });

  it("marks the first six non-blank lines, done lines apart", () => {
    const marks = stripMarks("[x] a\n\n   \n[X] b\nc\nd\ne\nf\ng", "left");
    expect(marks.map((m) => m.done)).toEqual([true, true, false, false, false, false]);
  });

  it("counts the done prefix in the length", () => {
    expect(stripMarks("[x] ab", "left")[0].width).toBeCloseTo(6 + 1.1 * 6, 5);
  });
});

describe("panel placement", () => {
  it.each([
    [{ left: 300, bottom: 30 }, 800, { left: 180, top: 36 }],
    [{ left: 760, bottom: 30 }, 800, { left: 530, top: 36 }],
    [{ left: 40, bottom: 28 }, 800, { left: 8, top: 34 }],
    [{ left: 200, bottom: 30 }, 240, { left: 8, top: 36 }],
  ])("button %j in a window %i wide", (button, width, position) => {
    expect(placePanel(button, width)).toEqual(position);
  });
});
