// The colour of a project's mark: its colour from the table (with a light and
// a dark value), or, without one, a colour picked by a hash of its id.
import type { CSSProperties } from "react";
import { projectColor } from "../../domain/colors";
import type { Project } from "../../domain/entities";

const HASH_PALETTE = [
  "#dc4c3e",
  "#eb8909",
  "#e0b400",
  "#7ecc48",
  "#51912b",
  "#2a9d8f",
  "#4aa8d8",
  "#316fea",
  "#7c4fd0",
  "#e07fdf",
];

/** 32-bit FNV-1a over the UTF-16 code units. */
function fnv1a(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619);
  }
  return hash >>> 0;
}

export interface MarkColours {
  light: string;
  dark: string;
}

export function markColours(project: Pick<Project, "id" | "color">): MarkColours {
  const colour = projectColor(project.color);
  if (colour) return { light: colour.light, dark: colour.dark };
  const hashed = HASH_PALETTE[fnv1a(project.id) % HASH_PALETTE.length];
  return { light: hashed, dark: hashed };
}

/** The stylesheet's "mark" class picks the value for the current appearance. */
export function markStyle({ light, dark }: MarkColours): CSSProperties {
  return { "--mark-light": light, "--mark-dark": dark } as CSSProperties;
}
