// The project colour table, in the order in which pickers list it.

export interface ProjectColor {
  key: string;
  name: string;
  light: string;
  dark: string;
}

export const PROJECT_COLORS: readonly ProjectColor[] = [
  { key: "berry_red", name: "Berry Red", light: "#b8255f", dark: "#e8648f" },
  { key: "red", name: "Red", light: "#c9302a", dark: "#ff7a70" },
  { key: "orange", name: "Orange", light: "#ad5600", dark: "#f09a3e" },
  { key: "yellow", name: "Yellow", light: "#8f6b00", dark: "#e0b72e" },
  { key: "olive_green", name: "Olive Green", light: "#6b6f1f", dark: "#b5ba5a" },
  { key: "lime_green", name: "Lime Green", light: "#4d7c0f", dark: "#9acb4f" },
  { key: "green", name: "Green", light: "#2b7a33", dark: "#6fcf7a" },
  { key: "mint_green", name: "Mint Green", light: "#0f766e", dark: "#4fd1b5" },
  { key: "teal", name: "Teal", light: "#0e7490", dark: "#4cc3dc" },
  { key: "sky_blue", name: "Sky Blue", light: "#0b6fa4", dark: "#5bb5ee" },
  { key: "light_blue", name: "Light Blue", light: "#2563a8", dark: "#7fb0ec" },
  { key: "blue", name: "Blue", light: "#2f55d4", dark: "#8aa2ff" },
  { key: "grape", name: "Grape", light: "#7e3fc2", dark: "#b98ae8" },
  { key: "violet", name: "Violet", light: "#6d45d6", dark: "#a893f5" },
  { key: "lavender", name: "Lavender", light: "#6f62b8", dark: "#aaa0e6" },
  { key: "magenta", name: "Magenta", light: "#b0299e", dark: "#e47fd4" },
  { key: "salmon", name: "Salmon", light: "#b8433f", dark: "#f08f88" },
  { key: "charcoal", name: "Charcoal", light: "#4a4a4a", dark: "#b4b4b4" },
  { key: "grey", name: "Grey", light: "#6b6b6b", dark: "#9e9e9e" },
  { key: "taupe", name: "Taupe", light: "#7a6652", dark: "#b8a58f" },
];

/** The colour offered for a new project. */
export const DEFAULT_PROJECT_COLOR = "charcoal";

const BY_KEY = new Map(PROJECT_COLORS.map((color) => [color.key, color]));

export function projectColor(key: unknown): ProjectColor | undefined {
  return typeof key === "string" ? BY_KEY.get(key) : undefined;
}

export function isProjectColorKey(value: unknown): boolean {
  return projectColor(value) !== undefined;
}
