import { describe, expect, it } from "vitest";
import { DEFAULT_PROJECT_COLOR, PROJECT_COLORS, isProjectColorKey, projectColor } from "./colors";

describe("project colours", () => {
  it("lists twenty distinct keys in picker order, the default among them", () => {
    const keys = PROJECT_COLORS.map((color) => color.key);
    expect(keys).toHaveLength(20);
    expect(new Set(keys).size).toBe(20);
    expect(keys.slice(0, 2)).toEqual(["berry_red", "red"]);
    expect(keys.at(-1)).toBe("taupe");
    expect(projectColor(DEFAULT_PROJECT_COLOR)).toEqual({
      key: "charcoal",
      name: "Charcoal",
      light: "#4a4a4a",
      dark: "#b4b4b4",
    });
  });

  it.each([[null], [undefined], [""], ["Red"], ["toString"], ["__proto__"], [3]])(
    "finds nothing for %j",
    (key) => {
      expect(projectColor(key)).toBeUndefined();
      expect(isProjectColorKey(key)).toBe(false);
    },
  );

  it("recognises a key of the table", () => {
    expect(isProjectColorKey("mint_green")).toBe(true);
    expect(projectColor("mint_green")?.name).toBe("Mint Green");
  });
});
