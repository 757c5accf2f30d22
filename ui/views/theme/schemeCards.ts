// What the settings show of each colour scheme: its name, its description and
// the six colours its preview card is painted with.
import { schemeProperties, type Appearance, type SchemeId } from "./schemes";

export const SCHEME_TEXTS: Record<SchemeId, { label: string; description: string }> = {
  ember: { label: "Ember", description: "Warm red accent on neutral surfaces. The default look." },
  slate: { label: "Slate", description: "Cool grey-blue. Quiet and businesslike." },
  focus: {
    label: "Focus",
    description: "Near-monochrome greys with one ink accent. The calmest, least distracting look.",
  },
  amber: { label: "Amber", description: "Soft golden accent. Warm without shouting." },
  moss: { label: "Moss", description: "Muted forest green. Easy on the eyes for long sessions." },
  ocean: { label: "Ocean", description: "Deep sea blue-teal. Clear and steady." },
  violet: { label: "Violet", description: "Gentle lavender-violet. Calm and creative." },
  rose: { label: "Rose", description: "Dusty pink accent. Soft and friendly." },
};

export interface SchemePreview {
  bg: string;
  sidebar: string;
  accent: string;
  accentText: string;
  activeBg: string;
  buttonFill: string;
}

// The stylesheet's own palette, which "ember" leaves in place.
const EMBER: Record<Appearance, SchemePreview> = {
  light: {
    bg: "#ffffff",
    sidebar: "#fcfaf8",
    accent: "#dc4c3e",
    accentText: "#c3392c",
    activeBg: "#ffefe5",
    buttonFill: "#c3392c",
  },
  dark: {
    bg: "#1f1f1f",
    sidebar: "#262626",
    accent: "#d37165",
    accentText: "#e1857a",
    activeBg: "#432726",
    buttonFill: "#c9483c",
  },
};

export function schemePreview(scheme: SchemeId, appearance: Appearance): SchemePreview {
  if (scheme === "ember") return EMBER[appearance];
  const values = new Map(schemeProperties(scheme, appearance));
  const get = (name: string) => values.get(name) ?? "";
  return {
    bg: get("--bg"),
    sidebar: get("--sidebar"),
    accent: get("--accent"),
    accentText: get("--accent-text"),
    activeBg: get("--active-bg"),
    buttonFill: get("--btn-fill"),
  };
}
