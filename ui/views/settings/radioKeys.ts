// Arrow keys, Home and End in a radio group: the next index, or null for other keys.
export function radioStep(key: string, index: number, count: number, wrap: boolean): number | null {
  let next: number;
  if (key === "ArrowRight" || key === "ArrowDown") next = index + 1;
  else if (key === "ArrowLeft" || key === "ArrowUp") next = index - 1;
  else if (key === "Home") return 0;
  else if (key === "End") return count - 1;
  else return null;
  if (wrap) return (next + count) % count;
  return Math.max(0, Math.min(count - 1, next));
}
