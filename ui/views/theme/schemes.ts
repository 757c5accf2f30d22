// The colour schemes besides the base palette ("ember"): ten base colours per
// appearance, spread over the 19 properties that a scheme overrides.

export const SCHEME_IDS = [
  "ember",
  "slate",
  "focus",
  "amber",
  "moss",
  "ocean",
  "violet",
  "rose",
] as const;

export type SchemeId = (typeof SCHEME_IDS)[number];
export type Appearance = "light" | "dark";

// bg, sidebar, surface, accent, text, pressed, tint, tintStrong, button, buttonHover
type BaseColours = readonly [
  string,
  string,
  string,
  string,
  string,
  string,
  string,
  string,
  string,
  string,
];

const SCHEMES: Record<Exclude<SchemeId, "ember">, Record<Appearance, BaseColours>> = {
  slate: {
    light: [
      "#fcfdfe",
      "#f4f6f9",
      "#ffffff",
      "#5a7089",
      "#47596e",
      "#3a4a5c",
      "#e8edf3",
      "#dae2eb",
      "#4b5f75",
      "#3e4f63",
    ],
    dark: [
      "#1c1f23",
      "#22262b",
      "#262a30",
      "#7189a4",
      "#a3b6cb",
      "#4b6380",
      "#2b333d",
      "#333d49",
      "#4b6380",
      "#56708f",
    ],
  },
  focus: {
    light: [
      "#ffffff",
      "#f7f7f7",
      "#ffffff",
      "#4a4a4a",
      "#3a3a3a",
      "#1f1f1f",
      "#ededed",
      "#e3e3e3",
      "#3a3a3a",
      "#262626",
    ],
    dark: [
      "#1d1d1d",
      "#232323",
      "#272727",
      "#8a8a8a",
      "#d4d4d4",
      "#505050",
      "#333333",
      "#3b3b3b",
      "#505050",
      "#5c5c5c",
    ],
  },
  amber: {
    light: [
      "#fffefb",
      "#fbf7ef",
      "#ffffff",
      "#b06a0a",
      "#8f5506",
      "#784705",
      "#fbf0dc",
      "#f6e3bf",
      "#94590a",
      "#7f4c08",
    ],
    dark: [
      "#1f1d1a",
      "#26231f",
      "#2a2722",
      "#b5822f",
      "#e2b467",
      "#8a5a14",
      "#3c3222",
      "#483c28",
      "#8a5a14",
      "#99661a",
    ],
  },
  moss: {
    light: [
      "#fcfdfb",
      "#f5f8f3",
      "#ffffff",
      "#4f7d4b",
      "#3d6a3a",
      "#2f5530",
      "#e8f1e5",
      "#d9e8d4",
      "#3f6b3c",
      "#335a31",
    ],
    dark: [
      "#1b1e1b",
      "#212621",
      "#252a25",
      "#6f9a68",
      "#a2cb9a",
      "#3f6b3c",
      "#293628",
      "#314231",
      "#3f6b3c",
      "#4a7a46",
    ],
  },
  ocean: {
    light: [
      "#fbfdfe",
      "#f2f7f9",
      "#ffffff",
      "#1f7090",
      "#195f7a",
      "#134c62",
      "#e2f0f5",
      "#cfe5ee",
      "#1b6582",
      "#16566f",
    ],
    dark: [
      "#1a1e21",
      "#1f2629",
      "#232a2e",
      "#4f97b3",
      "#86c3db",
      "#1d6682",
      "#20363f",
      "#28414c",
      "#1d6682",
      "#237592",
    ],
  },
  violet: {
    light: [
      "#fdfcff",
      "#f8f6fd",
      "#ffffff",
      "#6b58c2",
      "#5a48ad",
      "#4a3a95",
      "#eeeafa",
      "#e2dcf6",
      "#5c4bb5",
      "#4e3fa0",
    ],
    dark: [
      "#1d1c22",
      "#24222b",
      "#28262f",
      "#8a7ad8",
      "#b8adf3",
      "#5c4bb5",
      "#332d4c",
      "#3c3558",
      "#5c4bb5",
      "#6858c2",
    ],
  },
  rose: {
    light: [
      "#fffcfd",
      "#fcf6f8",
      "#ffffff",
      "#c0436f",
      "#a3355d",
      "#8a2b4e",
      "#fbeaf0",
      "#f6d9e3",
      "#a8375f",
      "#922f52",
    ],
    dark: [
      "#201c1e",
      "#272225",
      "#2b2629",
      "#cc6d8d",
      "#ee9fb8",
      "#a8375f",
      "#43262f",
      "#4f2d39",
      "#a8375f",
      "#b8426b",
    ],
  },
};

/** Which base colour (by position) feeds each overridden property. */
const PROPERTY_SOURCES: readonly (readonly [string, number])[] = [
  ["--bg", 0],
  ["--sidebar", 1],
  ["--edge", 1],
  ["--surface", 2],
  ["--accent", 3],
  ["--accent-hover", 4],
  ["--accent-text", 4],
  ["--active-text", 4],
  ["--focus", 4],
  ["--accent-pressed", 5],
  ["--accent-tint", 6],
  ["--active-bg", 6],
  ["--art-back", 6],
  ["--accent-tint-strong", 7],
  ["--primary", 8],
  ["--pill", 8],
  ["--btn-fill", 8],
  ["--primary-hover", 9],
  ["--btn-fill-hover", 9],
];

export const SCHEME_PROPERTIES: readonly string[] = PROPERTY_SOURCES.map(([name]) => name);

/** The inline properties of a scheme; empty for "ember", which is the stylesheet's own. */
export function schemeProperties(scheme: SchemeId, appearance: Appearance): [string, string][] {
  if (scheme === "ember") return [];
  const colours = SCHEMES[scheme][appearance];
  return PROPERTY_SOURCES.map(([name, source]) => [name, colours[source]]);
}
