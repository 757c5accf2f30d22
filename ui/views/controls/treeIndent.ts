// Tree positions inside plain choice lists: one em space per level below the top.

const EM_SPACE = "\u2003";

export function indentedLabel(label: string, depth: number): string {
  return EM_SPACE.repeat(Math.max(0, depth - 1)) + label;
}
