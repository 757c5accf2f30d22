import { describe, expect, it } from "vitest";
import { customIcon, iconGridStep, PRESET_ICONS } from "./pageIcons";

describe("preset icons", () => {
  it("are sixty distinct icons in eight columns", () => {
    expect(PRESET_ICONS).toHaveLength(60);
    expect(new Set(PRESET_ICONS).size).toBe(60);
    expect(PRESET_ICONS[0]).toBe("📄");
    expect(PRESET_ICONS[59]).toBe("🧠");
    expect(PRESET_ICONS.filter((icon) => icon.includes("\uFE0F")).length).toBeGreaterThan(5);
  });

  it.each<[number, string, number | null]>([
    [0, "ArrowLeft", 0],
    [0, "ArrowRight", 1],
    [3, "ArrowUp", 0],
    [10, "ArrowUp", 2],
    [10, "ArrowDown", 18],
    [53, "ArrowDown", 59],
    [59, "ArrowRight", 59],
    [5, "Enter", null],
  ])("from cell %i, %s goes to %j", (index, key, next) => {
    expect(iconGridStep(index, key)).toBe(next);
  });
});

describe("a typed icon", () => {
  const flag = "🇵🇹";

  it.each<[string, string | null]>([
    ["", null],
    ["   ", null],
    ["  ⭐ ", "⭐"],
    ["Plans", "Plans"],
    ["abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop"],
    // Five flags of four code units each: four whole flags fit.
    [flag.repeat(5), flag.repeat(4)],
    // A surrogate pair is never split at the limit.
    ["a".repeat(15) + "😀", "a".repeat(15)],
  ])("%j yields %j", (typed, icon) => {
    expect(customIcon(typed)).toBe(icon);
  });
});
