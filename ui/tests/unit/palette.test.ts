import { describe, expect, it } from "vitest";
import { PALETTE, schemeVariables } from "../../src/palette";

describe("note colour variables", () => {
  it.each([
    ["blue", 0.85, { "--nb": "rgba(205,229,255,0.85)", "--nb-solid": "#CDE5FF", "--na": "#3E8ED0", "--nt": "#0F2A44" }],
    ["black", 1, { "--nb": "rgba(23,24,28,1)", "--nm": "rgba(242,242,242,.5)" }],
    ["no-such-colour", 0.7, { "--nb": "rgba(255,247,194,0.7)", "--na": "#E8A93D", "--nt": "#4A3800" }],
    [null, 1, { "--nb": "rgba(255,247,194,1)" }],
  ])("%s at %s", (key, opacity, expected) => {
    expect(schemeVariables(key, opacity)).toMatchObject(expected);
  });

  it("lists the twelve schemes from amber to black", () => {
    expect(PALETTE.map((s) => s.key)).toEqual([
      "amber", "green", "blue", "pink", "purple", "mint", "coral", "teal", "graphite", "dark", "midnight", "black",
    ]);
  });
});
