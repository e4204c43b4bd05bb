import { describe, expect, it } from "vitest";
import { panelWidth, placePanel } from "../../src/placement";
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

  it.each([
    // [own width, window width, panel width, left of a panel opened by the rightmost button]
    [236, 220, 204, 8],
    [250, 300, 250, 30],
    [250, 258, 242, 8],
    [200, 220, 200, 8],
  ])("a %i px panel in a window %i wide is %i px wide at %i", (own, inner, width, left) => {
    expect(panelWidth(own, inner)).toBe(width);
    const placed = placePanel({ left: inner - 30, bottom: 34 }, inner, width);
    expect(placed.left).toBe(left);
    expect(placed.left + width).toBeLessThanOrEqual(inner - 8);
  });
});
