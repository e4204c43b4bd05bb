import { describe, expect, it } from "vitest";
import { PALETTE, schemeVariables } from "../../src/palette";

describe("note colour variables", () => {
  it.each([
    ["blue", { "--nb-solid": "#CDE5FF", "--na": "#3E8ED0", "--nt": "#0F2A44" }],
    ["black", { "--nb-solid": "#17181C", "--nm": "rgba(242,242,242,.5)" }],
    ["no-such-colour", { "--nb-solid": "#FFF7C2", "--na": "#E8A93D", "--nt": "#4A3800" }],
    [null, { "--nb-solid": "#FFF7C2" }],
  ])("%s", (key, expected) => {
    expect(schemeVariables(key)).toMatchObject(expected);
  });

  it("lists the twelve schemes from amber to black", () => {
    expect(PALETTE.map((s) => s.key)).toEqual([
      "amber", "green", "blue", "pink", "purple", "mint", "coral", "teal", "graphite", "dark", "midnight", "black",
    ]);
  });
});
